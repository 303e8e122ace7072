// The settings page.
import { hasNative } from '../native';

const root = document.getElementById('settings-root');
if (root && !hasNative()) root.textContent = 'Settings need the Quillary application.';
