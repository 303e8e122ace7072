// Loaded before the page paints: the remembered appearance, so a dark window never flashes light.
import { setAppearance, setChromeTheme, storedAppearance, storedChromeTheme } from '../palette/themes';

setAppearance(storedAppearance());
setChromeTheme(storedChromeTheme());
