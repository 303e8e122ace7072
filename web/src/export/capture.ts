// Whether an export or frame is being rendered: on-canvas helpers (alignment guides, connection
// highlights) that draw during a render check this and stay out of the picture.
let depth = 0;

export const capturing = (): boolean => depth > 0;

export function whileCapturing<T>(render: () => T): T {
  depth += 1;
  try {
    return render();
  } finally {
    depth -= 1;
  }
}
