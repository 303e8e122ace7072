// The palette without Fabric or the DOM. Beside it: normalise (Fabric's colour parser), live (Fabric
// objects), paint (Canvas 2D) and themes (page root).
export * from './tokens';
export * from './papers';
export * from './context';
export * from './fill';
export * from './textures';
export * from './patterns';
export * from './overlays';
export * from './recolour';
export * from './fill-swatches';
