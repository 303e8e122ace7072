// Diagram logic without Fabric or the DOM: geometry, routing, connector paths, ports, title
// sizes, next-step placement and mind-map trees.
export * from './geometry';
export * from './route';
export * from './grid-search';
export * from './heap';
export * from './path';
export * from './ports';
export * from './titles';
export * from './next-step';
export * from './mind-tree';
