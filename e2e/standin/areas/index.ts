// Every area of the stand-in; a new group of endpoints adds its file here.
import type { AreaFactory } from '../area'
import { appVersionArea } from './appVersion'
import { assistantArea } from './assistant'
import { autotuneArea } from './autotune'
import { filesArea } from './files'
import { sessionArea } from './session'
import { shipInfoArea } from './shipInfo'
import { shipsArea } from './ships'
import { slowUploadArea } from './slowUpload'
import { ticketsArea } from './tickets'
import { visitLogsArea } from './visitLogs'

export const standardAreas: AreaFactory[] = [
  sessionArea,
  visitLogsArea,
  appVersionArea,
  assistantArea,
  slowUploadArea,
  ticketsArea,
  shipInfoArea,
  filesArea,
  shipsArea,
  autotuneArea,
]
