// The drawing document model without Fabric or the DOM: checks, repairs, migration and identities.
export * from './types';
export * from './errors';
export * from './guard';
export * from './repair';
export * from './migrate';
export * from './envelope';
export * from './prepare';
export * from './ids';
