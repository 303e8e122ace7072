// The viewer page's texts in the ten languages of the application, picked from the browser's
// languages (English when none matches).
const TEXTS = {
  en: {
    title: 'Quillary · Live show', stage: 'Presentation canvas', connecting: 'Connecting to the show…', waiting: 'Waiting for the presenter to let you in…',
    picture: 'Waiting for the first picture…', ended: 'The show has ended.', invalidLink: 'This link is incomplete. Ask the presenter for the full link.',
    noRoom: 'This show does not exist or has ended.', full: 'The show is full.', locked: 'The presenter has closed the show to new viewers.',
    rejected: 'The presenter could not let you in.', unverified: 'The presenter could not be verified; the show was not opened.',
    retrying: 'Connection lost, reconnecting…', paused: 'The presenter has paused the show.', watching: '{n} watching',
    name: 'Name', comment: 'Send a comment…', send: 'Send', viewer: 'Viewer', unsupported: 'This browser cannot open the show.',
  },
  zh: {
    title: 'Quillary · 公开演示', stage: '演示画布', connecting: '正在连接演示…', waiting: '正在等待演示者允许加入…',
    picture: '正在等待第一帧画面…', ended: '演示已结束。', invalidLink: '链接不完整，请向演示者索取完整链接。',
    noRoom: '演示不存在或已结束。', full: '观众人数已满。', locked: '演示者已关闭新观众加入。',
    rejected: '演示者未能允许你加入。', unverified: '无法验证演示者，演示未打开。',
    retrying: '连接中断，正在重试…', paused: '演示者已暂停演示。', watching: '{n} 人在线观看',
    name: '昵称', comment: '发送弹幕或评论…', send: '发送', viewer: '观众', unsupported: '此浏览器无法打开演示。',
  },
  de: {
    title: 'Quillary · Live-Präsentation', stage: 'Präsentationsfläche', connecting: 'Verbindung zur Präsentation…', waiting: 'Warten auf Einlass durch den Vortragenden…',
    picture: 'Warten auf das erste Bild…', ended: 'Die Präsentation ist beendet.', invalidLink: 'Dieser Link ist unvollständig. Bitten Sie um den vollständigen Link.',
    noRoom: 'Diese Präsentation gibt es nicht oder sie ist beendet.', full: 'Die Präsentation ist voll.', locked: 'Der Vortragende lässt keine neuen Zuschauer mehr zu.',
    rejected: 'Der Vortragende konnte Sie nicht einlassen.', unverified: 'Der Vortragende konnte nicht bestätigt werden; die Präsentation wurde nicht geöffnet.',
    retrying: 'Verbindung unterbrochen, neuer Versuch…', paused: 'Der Vortragende hat die Präsentation angehalten.', watching: '{n} sehen zu',
    name: 'Name', comment: 'Kommentar senden…', send: 'Senden', viewer: 'Zuschauer', unsupported: 'Dieser Browser kann die Präsentation nicht öffnen.',
  },
  es: {
    title: 'Quillary · Presentación en vivo', stage: 'Lienzo de la presentación', connecting: 'Conectando con la presentación…', waiting: 'Esperando a que el presentador te deje entrar…',
    picture: 'Esperando la primera imagen…', ended: 'La presentación ha terminado.', invalidLink: 'Este enlace está incompleto. Pide el enlace completo al presentador.',
    noRoom: 'Esta presentación no existe o ha terminado.', full: 'La presentación está llena.', locked: 'El presentador ha cerrado la presentación a nuevos espectadores.',
    rejected: 'El presentador no pudo dejarte entrar.', unverified: 'No se pudo verificar al presentador; la presentación no se abrió.',
    retrying: 'Conexión perdida, reconectando…', paused: 'El presentador ha pausado la presentación.', watching: '{n} mirando',
    name: 'Nombre', comment: 'Enviar un comentario…', send: 'Enviar', viewer: 'Espectador', unsupported: 'Este navegador no puede abrir la presentación.',
  },
  fr: {
    title: 'Quillary · Présentation en direct', stage: 'Canevas de la présentation', connecting: 'Connexion à la présentation…', waiting: 'En attente de l’accord du présentateur…',
    picture: 'En attente de la première image…', ended: 'La présentation est terminée.', invalidLink: 'Ce lien est incomplet. Demandez le lien complet au présentateur.',
    noRoom: 'Cette présentation n’existe pas ou est terminée.', full: 'La présentation est complète.', locked: 'Le présentateur a fermé la présentation aux nouveaux spectateurs.',
    rejected: 'Le présentateur n’a pas pu vous admettre.', unverified: 'Le présentateur n’a pas pu être vérifié ; la présentation n’a pas été ouverte.',
    retrying: 'Connexion perdue, reconnexion…', paused: 'Le présentateur a mis la présentation en pause.', watching: '{n} spectateurs',
    name: 'Nom', comment: 'Envoyer un commentaire…', send: 'Envoyer', viewer: 'Spectateur', unsupported: 'Ce navigateur ne peut pas ouvrir la présentation.',
  },
  it: {
    title: 'Quillary · Presentazione dal vivo', stage: 'Area della presentazione', connecting: 'Connessione alla presentazione…', waiting: 'In attesa che il presentatore ti faccia entrare…',
    picture: 'In attesa della prima immagine…', ended: 'La presentazione è terminata.', invalidLink: 'Questo link è incompleto. Chiedi al presentatore il link completo.',
    noRoom: 'Questa presentazione non esiste o è terminata.', full: 'La presentazione è al completo.', locked: 'Il presentatore ha chiuso la presentazione a nuovi spettatori.',
    rejected: 'Il presentatore non ha potuto farti entrare.', unverified: 'Impossibile verificare il presentatore; la presentazione non è stata aperta.',
    retrying: 'Connessione persa, riconnessione…', paused: 'Il presentatore ha messo in pausa la presentazione.', watching: '{n} spettatori',
    name: 'Nome', comment: 'Invia un commento…', send: 'Invia', viewer: 'Spettatore', unsupported: 'Questo browser non può aprire la presentazione.',
  },
  ja: {
    title: 'Quillary · ライブ発表', stage: '発表キャンバス', connecting: '発表に接続しています…', waiting: '発表者の許可を待っています…',
    picture: '最初の画面を待っています…', ended: '発表は終了しました。', invalidLink: 'このリンクは不完全です。発表者に完全なリンクを確認してください。',
    noRoom: 'この発表は存在しないか、終了しました。', full: '発表は満員です。', locked: '発表者は新しい視聴者の参加を締め切りました。',
    rejected: '発表者が参加を許可できませんでした。', unverified: '発表者を確認できなかったため、発表を開きませんでした。',
    retrying: '接続が切れました。再接続しています…', paused: '発表者が発表を一時停止しました。', watching: '{n} 人が視聴中',
    name: '名前', comment: 'コメントを送信…', send: '送信', viewer: '視聴者', unsupported: 'このブラウザーでは発表を開けません。',
  },
  ko: {
    title: 'Quillary · 라이브 발표', stage: '발표 캔버스', connecting: '발표에 연결하는 중…', waiting: '발표자의 입장 허가를 기다리는 중…',
    picture: '첫 화면을 기다리는 중…', ended: '발표가 끝났습니다.', invalidLink: '링크가 완전하지 않습니다. 발표자에게 전체 링크를 요청하세요.',
    noRoom: '발표가 없거나 이미 끝났습니다.', full: '발표 인원이 가득 찼습니다.', locked: '발표자가 새 시청자의 입장을 막았습니다.',
    rejected: '발표자가 입장을 허가하지 못했습니다.', unverified: '발표자를 확인할 수 없어 발표를 열지 않았습니다.',
    retrying: '연결이 끊겨 다시 연결하는 중…', paused: '발표자가 발표를 일시 중지했습니다.', watching: '{n}명 시청 중',
    name: '이름', comment: '댓글 보내기…', send: '보내기', viewer: '시청자', unsupported: '이 브라우저에서는 발표를 열 수 없습니다.',
  },
  ru: {
    title: 'Quillary · Показ в прямом эфире', stage: 'Холст показа', connecting: 'Подключение к показу…', waiting: 'Ожидание разрешения ведущего…',
    picture: 'Ожидание первого кадра…', ended: 'Показ завершён.', invalidLink: 'Ссылка неполная. Попросите у ведущего полную ссылку.',
    noRoom: 'Такого показа нет или он завершён.', full: 'Показ заполнен.', locked: 'Ведущий закрыл показ для новых зрителей.',
    rejected: 'Ведущий не смог вас впустить.', unverified: 'Не удалось проверить ведущего; показ не открыт.',
    retrying: 'Соединение потеряно, переподключение…', paused: 'Ведущий приостановил показ.', watching: 'Смотрят: {n}',
    name: 'Имя', comment: 'Отправить комментарий…', send: 'Отправить', viewer: 'Зритель', unsupported: 'Этот браузер не может открыть показ.',
  },
  ar: {
    title: 'Quillary · عرض مباشر', stage: 'لوحة العرض', connecting: 'جارٍ الاتصال بالعرض…', waiting: 'في انتظار سماح مقدم العرض بدخولك…',
    picture: 'في انتظار الصورة الأولى…', ended: 'انتهى العرض.', invalidLink: 'هذا الرابط غير مكتمل. اطلب الرابط الكامل من مقدم العرض.',
    noRoom: 'هذا العرض غير موجود أو انتهى.', full: 'العرض ممتلئ.', locked: 'أغلق مقدم العرض العرض أمام مشاهدين جدد.',
    rejected: 'تعذر على مقدم العرض السماح بدخولك.', unverified: 'تعذر التحقق من مقدم العرض؛ لم يُفتح العرض.',
    retrying: 'انقطع الاتصال، جارٍ إعادة الاتصال…', paused: 'أوقف مقدم العرض العرض مؤقتًا.', watching: '{n} يشاهدون',
    name: 'الاسم', comment: 'أرسل تعليقًا…', send: 'إرسال', viewer: 'مشاهد', unsupported: 'لا يستطيع هذا المتصفح فتح العرض.',
  },
} as const;

export type LiveLanguage = keyof typeof TEXTS;
export type LiveTextKey = keyof (typeof TEXTS)['en'];

/** The first of the browser's languages that the page speaks. */
export function pickLanguage(preferred: readonly string[]): LiveLanguage {
  for (const tag of preferred) {
    const base = tag.toLowerCase().split('-')[0] as LiveLanguage;
    if (base in TEXTS) return base;
  }
  return 'en';
}

export function liveText(language: LiveLanguage, key: LiveTextKey, values: Record<string, string | number> = {}): string {
  return TEXTS[language][key].replace(/\{(\w+)\}/g, (whole, name: string) => (name in values ? String(values[name]) : whole));
}
