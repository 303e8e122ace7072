// Reads a drawing document with the editor's own document model: the same envelope checks,
// legacy migration, complexity guard and record repairs. A record the model drops is left out,
// as the editor leaves it out; where the editor would decode a migrated image, the host sizes it.
import { readEnvelope } from '../../web/src/model/envelope';
import { prepareRecord } from '../../web/src/model/prepare';
import type { LegacyVersion, MigratedRecord } from '../../web/src/model/migrate';
import type { Paper } from '../../web/src/palette/papers';
import { host } from './host';
import { Rec, str } from './record';

export interface Drawing { objects: Rec[]; paper: Paper }

// A migrated image is scaled to the size its item gave, as the editor does once it is decoded.
function sized({ record, fit }: MigratedRecord): Rec | null {
  if (!fit) return record;
  const natural = host().imageSize(str(record, 'src'));
  if (!natural) return null;
  return { ...record, width: natural.width, height: natural.height, scaleX: fit.width / natural.width, scaleY: fit.height / natural.height };
}

function prepared(entry: unknown, legacy?: LegacyVersion): Rec | null {
  try {
    return sized(prepareRecord(entry, legacy));
  } catch {
    return null;
  }
}

// A text that is no JSON at all fails with the parser's own message.
export function readDrawing(text: string): Drawing {
  const envelope = readEnvelope(JSON.parse(text));
  const objects = envelope.list.map((entry) => prepared(entry, envelope.legacy)).filter((r): r is Rec => r !== null);
  return { objects, paper: envelope.background };
}
