// The functions the preview program installs as the global "quillaryPreviewHost".
export interface PreviewHost {
  measureText(text: string, cssFont: string): number;
  imageSize(dataUrl: string): { width: number; height: number } | undefined;
  complete(svg: string, width: number, height: number): void;
  fail(message: string): void;
}

declare const quillaryPreviewHost: PreviewHost;

export const host = (): PreviewHost => quillaryPreviewHost;
