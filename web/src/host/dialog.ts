// The shell's message dialog. Outside the desktop window the browser's own boxes stand in.
import { invoke, isDesktopShell } from './seam'

export type MessageKind = 'info' | 'warning' | 'error'

export interface QuestionOptions {
  title: string
  message: string
  kind: MessageKind
  okLabel: string
  cancelLabel: string
}

/** Asks a question with two labelled buttons; true only when the confirming button was chosen. */
export async function askQuestion(options: QuestionOptions): Promise<boolean> {
  if (!isDesktopShell()) return window.confirm(options.message)
  const chosen = await invoke<string>('plugin:dialog|message', {
    title: options.title,
    message: options.message,
    kind: options.kind,
    okLabel: options.okLabel,
    cancelLabel: options.cancelLabel,
  })
  return chosen === options.okLabel
}
