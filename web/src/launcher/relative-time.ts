// When a drawing was last opened, as the launcher says it.
const MINUTE = 60_000;
const HOUR = 60 * MINUTE;

export function relativeTime(openedAt: number, now: number, t: (key: string, parameters?: Record<string, number>) => string, locale: string): string {
  const age = now - openedAt;
  if (age < MINUTE) return t('launcher.timeJustNow');
  if (age < HOUR) return t('launcher.timeMinutes', { n: Math.floor(age / MINUTE) });
  if (age < 24 * HOUR) return t('launcher.timeHours', { n: Math.floor(age / HOUR) });
  if (age < 48 * HOUR) return t('launcher.timeYesterday');
  return new Intl.DateTimeFormat(locale, { month: 'short', day: 'numeric' }).format(new Date(openedAt));
}
