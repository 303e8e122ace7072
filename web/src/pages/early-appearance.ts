// Loaded before the page paints: the remembered appearance, so a dark window never flashes light.
try {
  const root = document.documentElement;
  root.dataset.appearance = localStorage.getItem('studio-appearance') === 'dark' ? 'dark' : 'light';
  root.dataset.chrome = localStorage.getItem('studio-chrome-theme') === 'light' ? 'light' : 'dark';
} catch {
  // storage unavailable: the light defaults stay
}
