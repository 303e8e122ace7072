// What each of thousands of Fabric objects need not pay for on its own when a drawing loads.
import { FabricText, InteractiveFabricObject, Textbox } from 'fabric';

// One set of controls per kind of object instead of nine new controls per object. Controls hold
// no state of their own object (they are given it), and code that needs other controls assigns
// a new set to that object instead of changing the shared one.
for (const kind of [InteractiveFabricObject, Textbox]) {
  const create = kind.createControls;
  const shared = new Map<unknown, ReturnType<typeof create>>();
  kind.createControls = function (this: unknown) {
    let made = shared.get(this);
    if (!made) shared.set(this, (made = create.call(this)));
    return { controls: made.controls };
  };
}

// Printable ASCII has one grapheme per character; Unicode segmentation, which is slow to start
// for each string, is needed only for the rest.
const PLAIN = /^[\x20-\x7e]*$/;
const segment = FabricText.prototype.graphemeSplit;
FabricText.prototype.graphemeSplit = function (this: FabricText, value: string): string[] {
  return PLAIN.test(value) ? value.split('') : segment.call(this, value);
};
