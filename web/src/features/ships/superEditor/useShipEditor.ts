// The super editor's state and actions for one ship: the loaded register rows, a working copy of every editable row,
// the new sales-order row, and the marks of rows being saved, deleted or inserted. Only changed editable columns are
// sent, one row at a time; after every change the page reloads and puts the user's unsaved edits of other rows and of
// the new sales-order row back on top of the fresh rows.
import { computed, reactive, ref } from 'vue'
import { askQuestion } from '@/host/dialog'
import {
  DELETE_FAILED,
  INSERT_FAILED_ALERT,
  PAGE_LOAD_FAILED,
  SAVE_FAILED,
  STATUS_FAILED,
  actionError,
  carryOverEdits,
  deletePoRowRequest,
  fetchEditor,
  hasChanges,
  newPoRowDefaults,
  patchEditorRow,
  patchNameChangeStatus,
  postPoRow,
  rowChanges,
  rowKey,
  workingCopiesOf,
  type EditableEntityName,
  type EditorEntity,
  type EditorRow,
  type ShipEditorData,
  type WorkingCopies,
} from '../shipEditor'

interface ReloadOptions {
  /** The row the service just saved: it takes the service's values. */
  except?: { entity: EditableEntityName; key: string }
  /** Keep the new sales-order row's values (all but an insert). */
  keepNewRow?: boolean
}

export function useShipEditor(id: number | null) {
  const loading = ref(true)
  const loadError = ref('')
  const data = ref<ShipEditorData | null>(null)
  const copies = reactive<WorkingCopies>({ general: {}, position: {}, po: {} })
  const newRow = ref<EditorRow>({})
  const newRowStart = ref('{}')
  const saving = reactive(new Set<string>())
  const deleting = reactive(new Set<string>())
  const inserting = ref(false)

  const entity = (name: EditableEntityName | 'nameChanges'): EditorEntity | undefined => data.value?.entities?.[name]

  function copyOf(name: EditableEntityName, row: EditorRow): EditorRow {
    const key = rowKey(entity(name)!, row)
    copies[name][key] ??= { ...row }
    return copies[name][key]
  }
  const changesOf = (name: EditableEntityName, row: EditorRow) => {
    const ent = entity(name)
    return ent ? rowChanges(ent, row, copies[name][rowKey(ent, row)]) : {}
  }
  const isChanged = (name: EditableEntityName, row: EditorRow) => hasChanges(changesOf(name, row))
  const fieldChanged = (name: EditableEntityName, row: EditorRow, column: string) => column in changesOf(name, row)
  const isSaving = (name: EditableEntityName, row: EditorRow) => saving.has(`${name}:${rowKey(entity(name)!, row)}`)
  const isDeleting = (row: EditorRow) => deleting.has(rowKey(entity('po')!, row))

  const dirty = computed(() => {
    if (saving.size > 0 || inserting.value) return true
    if (JSON.stringify(newRow.value) !== newRowStart.value) return true
    return (['general', 'position', 'po'] as const).some((name) =>
      (entity(name)?.rows ?? []).some((row) => isChanged(name, row)),
    )
  })

  async function loadEditor(options: ReloadOptions | null = null): Promise<void> {
    loading.value = true
    loadError.value = ''
    try {
      if (id === null) throw new Error(PAGE_LOAD_FAILED)
      const fresh = await fetchEditor(id)
      const kept = options ? carryOverEdits(data.value, copies, fresh, options.except) : workingCopiesOf(fresh)
      data.value = fresh
      Object.assign(copies, kept)
      const defaults = newPoRowDefaults(fresh.entities?.po)
      const keepValues = options?.keepNewRow && JSON.stringify(newRow.value) !== newRowStart.value
      newRowStart.value = JSON.stringify(defaults)
      if (!keepValues) newRow.value = defaults
    } catch (error) {
      loadError.value = actionError(error, PAGE_LOAD_FAILED)
    } finally {
      loading.value = false
    }
  }

  async function saveRow(name: EditableEntityName, row: EditorRow): Promise<void> {
    const ent = entity(name)
    if (!ent || id === null) return
    const key = rowKey(ent, row)
    const changes = rowChanges(ent, row, copies[name][key])
    if (!hasChanges(changes)) return
    const mark = `${name}:${key}`
    saving.add(mark)
    try {
      const saved = await patchEditorRow(id, name, key, changes)
      Object.assign(row, saved)
      copies[name][key] = { ...saved }
      await loadEditor({ except: { entity: name, key }, keepNewRow: true })
    } catch (error) {
      window.alert(actionError(error, SAVE_FAILED))
    } finally {
      saving.delete(mark)
    }
  }

  function discard(name: EditableEntityName, row: EditorRow) {
    copies[name][rowKey(entity(name)!, row)] = { ...row }
  }

  async function insertPoRow(): Promise<void> {
    const ent = entity('po')
    if (!ent || id === null || inserting.value) return
    inserting.value = true
    try {
      const values: EditorRow = {}
      for (const column of ent.columns) if (column.editable) values[column.name] = newRow.value[column.name] ?? ''
      await postPoRow(id, values)
      await loadEditor({ keepNewRow: false })
    } catch (error) {
      window.alert(actionError(error, INSERT_FAILED_ALERT))
    } finally {
      inserting.value = false
    }
  }

  async function deletePoRow(row: EditorRow): Promise<void> {
    const ent = entity('po')
    if (!ent || id === null) return
    const sure = await askQuestion({
      title: 'Slett PO-rad',
      message: 'Er du sikker på at du vil slette denne PO-raden?',
      kind: 'warning',
      okLabel: 'Slett',
      cancelLabel: 'Avbryt',
    })
    if (!sure) return
    const key = rowKey(ent, row)
    deleting.add(key)
    try {
      await deletePoRowRequest(id, key)
      await loadEditor({ keepNewRow: true })
    } catch (error) {
      window.alert(actionError(error, DELETE_FAILED))
    } finally {
      deleting.delete(key)
    }
  }

  async function setNameChangeStatus(row: EditorRow, status: 'approved' | 'flagged'): Promise<void> {
    const ent = entity('nameChanges')
    if (!ent || id === null) return
    try {
      await patchNameChangeStatus(id, rowKey(ent, row), status)
      row.status = status
      await loadEditor({ keepNewRow: true })
    } catch (error) {
      window.alert(actionError(error, STATUS_FAILED))
    }
  }

  // One reactive object, so that the tabs read its state without `.value`.
  return reactive({
    loading,
    loadError,
    data,
    newRow,
    inserting,
    dirty,
    entity,
    copyOf,
    changesOf,
    isChanged,
    fieldChanged,
    isSaving,
    isDeleting,
    loadEditor,
    saveRow,
    discard,
    insertPoRow,
    deletePoRow,
    setNameChangeStatus,
  })
}

export type ShipEditor = ReturnType<typeof useShipEditor>
