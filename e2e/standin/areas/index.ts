// Every area of the stand-in; a new group of endpoints adds its file here.
import type { AreaFactory } from '../area'
import { appVersionArea } from './appVersion'
import { assistantArea } from './assistant'
import { dashboardTicketsArea } from './dashboardTickets'
import { sessionArea } from './session'
import { shipsArea } from './ships'
import { slowUploadArea } from './slowUpload'
import { visitLogsArea } from './visitLogs'

export const standardAreas: AreaFactory[] = [sessionArea, visitLogsArea, appVersionArea, assistantArea, slowUploadArea, shipsArea, dashboardTicketsArea]
