export const tabButtonId = (id: string) => `workspace-tab-${encodeURIComponent(id)}`
export const tabPanelId = (id: string) => `workspace-panel-${encodeURIComponent(id)}`
export const OPEN_TABS_LIST_ID = 'workspace-open-tabs'
