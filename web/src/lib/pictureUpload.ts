// The largest picture the company's service takes in one upload (a ticket's or a ship's picture). A larger one is
// refused before it is sent: the service ends such an upload while it is still sending, which a browser reports only
// as a lost connection.

export const PICTURE_UPLOAD_MAX_BYTES = 8 * 1024 * 1024

/** The limit as the pickers show it. */
export const PICTURE_UPLOAD_LIMIT_TEXT = 'Maks. 8 MB per bilde.'

/** Why a picture is not sent. */
export const PICTURE_TOO_LARGE_TEXT = 'Bildet er større enn 8 MB, som er grensen for ett bilde.'

export const isPictureTooLarge = (file: Blob) => file.size > PICTURE_UPLOAD_MAX_BYTES

/** Why the named pictures were left out of a choice. */
export const picturesLeftOutText = (fileNames: readonly string[]) =>
  `Ikke lagt ved (større enn 8 MB, grensen for ett bilde): ${fileNames.map((name) => `«${name}»`).join(', ')}.`
