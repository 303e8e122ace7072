// The palette: colour tokens, fills, papers and their painting. Free of the DOM except paint and themes.
export * from './tokens';
export * from './papers';
export * from './context';
export * from './fill';
export * from './normalise';
export * from './textures';
export * from './patterns';
export * from './recolour';
