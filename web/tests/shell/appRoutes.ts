// The application's whole route table, as main.ts joins it.
import { featureRoutes } from '@/features'
import { joinRoutes } from '@/shell/routes'

export const appRoutes = joinRoutes(featureRoutes)
