// The current project's name in the top bar's sidebar trigger. The built-in project's stored name
// is the native default; it is shown in the page's language instead.
import { t } from '../ui/i18n';
import { BUILT_IN_PROJECT_NAME, type Project } from './rules';

export function showProjectName(project: Project): void {
  const label = document.getElementById('workspace-name');
  if (!label) return;
  const builtIn = project.id === 'default' && project.name === BUILT_IN_PROJECT_NAME;
  label.textContent = builtIn || !project.name.trim() ? t('sidebar.defaultProject') : project.name;
}
