// Every area of the stand-in; a new group of endpoints adds its file here.
import type { AreaFactory } from '../area'
import { adminAisArea } from './adminAis'
import { adminAnalyticsArea } from './adminAnalytics'
import { adminUsersArea } from './adminUsers'
import { appVersionArea } from './appVersion'
import { assistantArea } from './assistant'
import { autotuneArea } from './autotune'
import { filesArea } from './files'
import { sessionArea } from './session'
import { shipEditorArea } from './shipEditor'
import { shipInfoArea } from './shipInfo'
import { shipMediaArea } from './shipMedia'
import { shipsArea } from './ships'
import { slowUploadArea } from './slowUpload'
import { sdirReviewArea } from './sdirReview'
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
  shipMediaArea,
  shipEditorArea,
  adminUsersArea,
  adminAisArea,
  adminAnalyticsArea,
  sdirReviewArea,
  autotuneArea,
]
