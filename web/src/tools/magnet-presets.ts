// The ten magnet presets: colours, box and the outline and highlight paths in the local box.
export interface MagnetPreset {
  id: string;
  light: string;
  colour: string;
  dark: string;
  rim: string;
  width: number;
  height: number;
  outline: string;
  highlight: string;
}

const preset = (id: string, light: string, colour: string, dark: string, rim: string, width: number, height: number, outline: string, highlight: string): MagnetPreset =>
  ({ id, light, colour, dark, rim, width, height, outline, highlight });

export const MAGNET_PRESETS: readonly MagnetPreset[] = [
  preset('circle', '#ff9696', '#ef4444', '#dc2626', '#991b1b', 44, 44,
    'M 22 2 A 20 20 0 1 1 21.99 2 Z',
    'M 9.5 15.5 C 11.8 8.5 18 5.2 25.5 6.4 C 20 8.4 14.5 11.8 11.8 17.5 Z'),
  preset('square', '#fde27c', '#f59e0b', '#d97706', '#92400e', 44, 44,
    'M 13 3 H 31 Q 41 3 41 13 V 31 Q 41 41 31 41 H 13 Q 3 41 3 31 V 13 Q 3 3 13 3 Z',
    'M 8.5 13.5 Q 8.5 7.8 14 7.8 H 28.5 Q 22 10 13.5 11.2 Q 10.2 11.8 8.5 16.5 Z'),
  preset('capsule', '#93c5fd', '#3b82f6', '#2563eb', '#1e40af', 60, 30,
    'M 15 3 H 45 A 12 12 0 0 1 45 27 H 15 A 12 12 0 0 1 15 3 Z',
    'M 15 6.8 H 42.5 C 37 9.4 22 9.4 14 11.2 C 11 11.8 10.8 6.8 15 6.8 Z'),
  preset('triangle', '#6ee7b7', '#10b981', '#059669', '#065f46', 46, 42,
    'M 19.6 5.8 Q 23 0.6 26.4 5.8 L 41.8 32.8 Q 44.8 38 38.8 38 H 7.2 Q 1.2 38 4.2 32.8 Z',
    'M 20.5 9.8 Q 23 6.2 25 9.8 L 16.8 24.5 Q 14.2 22.2 15.8 18.2 Z'),
  preset('diamond', '#c4b5fd', '#8b5cf6', '#7c3aed', '#5b21b6', 46, 46,
    'M 20.2 5.2 Q 23 2.4 25.8 5.2 L 40.8 20.2 Q 43.6 23 40.8 25.8 L 25.8 40.8 Q 23 43.6 20.2 40.8 L 5.2 25.8 Q 2.4 23 5.2 20.2 Z',
    'M 21 8.5 Q 23 6.5 25 8.5 L 14 19.5 Q 11.5 22 10 19.5 Z'),
  preset('star', '#f9a8d4', '#ec4899', '#db2777', '#9d174d', 48, 46,
    'M 24 3.5 L 29.8 15.8 L 43.2 17.6 L 33.4 27 L 35.8 40.5 L 24 34 L 12.2 40.5 L 14.6 27 L 4.8 17.6 L 18.2 15.8 Z',
    'M 24 7.5 L 27.6 15.5 L 20.5 16.5 L 13.5 19.2 L 19.8 16.2 Z'),
  preset('hexagon', '#67e8f9', '#06b6d4', '#0891b2', '#155e75', 48, 44,
    'M 15.5 4 H 32.5 Q 35.5 4 37 6.6 L 43.5 19.4 Q 45 22 43.5 24.6 L 37 37.4 Q 35.5 40 32.5 40 H 15.5 Q 12.5 40 11 37.4 L 4.5 24.6 Q 3 22 4.5 19.4 L 11 6.6 Q 12.5 4 15.5 4 Z',
    'M 15.5 7.5 H 30.5 Q 25 9.8 16 10.5 L 10.5 19 Q 8.5 18 10 14.5 L 13 9 Q 14 7.5 15.5 7.5 Z'),
  preset('heart', '#fdba74', '#f97316', '#ea580c', '#9a3412', 46, 42,
    'M 23 39 C 22 38.2 4 27.2 4 14.8 C 4 8.2 9.2 3.5 15.2 3.5 C 19 3.5 21.8 5.5 23 8.2 C 24.2 5.5 27 3.5 30.8 3.5 C 36.8 3.5 42 8.2 42 14.8 C 42 27.2 24 38.2 23 39 Z',
    'M 9 14.5 C 9 10 12.2 7 16.5 7.2 C 13.8 8.8 11.8 11.5 11.2 15.5 Z'),
  preset('bookmark', '#a5b4fc', '#6366f1', '#4f46e5', '#3730a3', 38, 48,
    'M 10 3 H 28 Q 34 3 34 9 V 41.5 Q 34 44.5 31.4 42.8 L 19 34.8 L 6.6 42.8 Q 4 44.5 4 41.5 V 9 Q 4 3 10 3 Z',
    'M 8.5 10 Q 8.5 7 11.5 7 H 25 Q 19 9.5 12 10.5 Q 9.5 11 8.5 15 Z'),
  preset('pointer', '#bef264', '#84cc16', '#65a30d', '#3f6212', 54, 36,
    'M 9 4 H 34.5 Q 37.2 4 39.2 6 L 49.5 15.8 Q 51.8 18 49.5 20.2 L 39.2 30 Q 37.2 32 34.5 32 H 9 Q 3.5 32 3.5 26.5 V 9.5 Q 3.5 4 9 4 Z',
    'M 9.5 7.5 H 33.5 L 40 12.5 Q 32 10.5 11 11 Q 8.5 11 8 14.5 V 10 Q 8 7.5 9.5 7.5 Z'),
];

/** The preset of an id; unknown ids fall back to the circle. */
export const magnetPreset = (id: string): MagnetPreset => MAGNET_PRESETS.find((p) => p.id === id) ?? MAGNET_PRESETS[0]!;

/** Magnet scale: 1 when magnets follow zoom, else 1 / max(0.05, zoom) so they keep their screen size. */
export const magnetScale = (followZoom: boolean, zoom: number): number => (followZoom ? 1 : 1 / Math.max(0.05, zoom));

/** Size of the floating drag preview: the preset box × clamp(zoom, 0.5, 2.2), or × 1 when not following zoom. */
export function dragPreviewSize(preset: MagnetPreset, followZoom: boolean, zoom: number): { width: number; height: number } {
  const k = followZoom ? Math.min(2.2, Math.max(0.5, zoom)) : 1;
  return { width: preset.width * k, height: preset.height * k };
}

export const MAGNET_FOLLOW_ZOOM_STORAGE = 'studio-magnet-follow-zoom';
