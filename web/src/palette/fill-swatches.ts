// The inspector's fill swatches, in order, with their label keys; "" is no fill.
export const FILL_SWATCHES: ReadonlyArray<{ colour: string; label: string }> = [
  { colour: '', label: 'ui.transparent' },
  { colour: '#ffffff', label: 'color.white' },
  { colour: '#fef08a', label: 'fill.yellow' },
  { colour: '#bbf7d0', label: 'fill.green' },
  { colour: '#bae6fd', label: 'fill.blue' },
  { colour: '#fecdd3', label: 'fill.pink' },
  { colour: '#27272a', label: 'fill.charcoal' },
];
