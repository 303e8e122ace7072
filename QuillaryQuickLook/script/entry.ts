// The renderer script's entry point, called by the preview program with the document text.
import { readDrawing } from './document';
import { host } from './host';
import { picture } from './picture';

function renderQuillaryPreview(text: string): void {
  let result;
  try {
    result = picture(readDrawing(text));
  } catch (error) {
    host().fail(error instanceof Error ? error.message : String(error));
    return;
  }
  host().complete(result.svg, result.width, result.height);
}

(globalThis as Record<string, unknown>).renderQuillaryPreview = renderQuillaryPreview;
