// The pages from the top down. A folder of web/src may import its own files and the folders on the
// lines below its own, never one on its line or above: no two folders import each other, and a
// folder that is not in the picture may import nothing. Type-only imports count.
//   npx depcruise --config web/layers.cjs web/src
const layers = [
  ['pages'], //                                        one entry per page
  ['editor'], //                                       the studio: puts the features together
  ['automation', 'launcher', 'live', 'search', 'settings'], // features ...
  ['audience', 'show', 'style-panel', 'templates', 'versions', 'workspace'],
  ['presenter', 'recording', 'relay'], //              ... and the features they build on
  ['documents'], //                                    open documents: tabs, saving, lifecycle, lists
  ['engine'], //                                       the canvas, put together from the parts below
  ['styling'],
  ['selection'],
  ['flow'],
  ['tools'],
  ['export', 'scene', 'ui'], //                        rendering, show packets, page-level UI helpers
  ['diagram', 'i18n', 'model'],
  ['palette'],
  ['native.ts'], //                                    the bridge to the native side
];

const path = (name) => (name.endsWith('.ts') ? `^web/src/${name.replace('.', '\\.')}$` : `^web/src/${name}/`);

module.exports = {
  allowed: [
    { from: {}, to: { dependencyTypes: ['npm', 'npm-dev', 'npm-no-pkg', 'core'] } },
    ...layers.flatMap((line, index) =>
      line.map((name) => ({
        from: { path: path(name) },
        to: { path: [path(name), ...layers.slice(index + 1).flat().map(path)] },
      })),
    ),
  ],
  allowedSeverity: 'error',
  options: {
    tsPreCompilationDeps: true,
    doNotFollow: { path: 'node_modules' },
    enhancedResolveOptions: { exportsFields: ['exports'], conditionNames: ['import', 'default'] },
  },
};
