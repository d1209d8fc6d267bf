// The network tools panel's state and operations: the port test and the adapter list with its changes. Every
// failure is shown as the host's text; after every change, successful or not, the list is loaded again so the
// cards show the system as it is after the attempt.
import { computed, ref, shallowRef, watch } from 'vue'
import {
  checkNetworkPort,
  listNetworkAdapters,
  setNetworkAdapterEnabled,
  setNetworkAdapterIpv4,
  type NetworkAdapterInfo,
  type PortCheckResult,
} from '@/host/network'
import {
  CHANGE_FAILED_TEXT,
  FAVORITE_STORE_FAILED_TEXT,
  OUTDATED_HOST_TEXT,
  failureText,
  formFor,
  readFavorites,
  visibleAdapters as orderAdapters,
  writeFavorites,
} from './adapters'

/** The port check's own answer for a port outside 1 to 65535 (it has one text for that and a public address). */
export const PORT_OUT_OF_RANGE = 'Bruk en privat IPv4-adresse og en port fra 1 til 65535.'

export function useNetworkTools() {
  const adapters = shallowRef<NetworkAdapterInfo[]>([])
  const showDetails = ref(false)
  const showHidden = ref(false)
  const favoriteIds = ref<string[]>(readFavorites())
  const favoriteError = ref('')
  const loading = ref(false)
  const saving = ref(false)
  const listError = ref('')
  const successMessage = ref('')
  const editing = shallowRef<NetworkAdapterInfo | null>(null)
  const editDhcp = ref(true)
  const editIp = ref('')
  const editPrefix = ref<number>(24)
  const editGateway = ref('')
  const portIp = ref('')
  const portNumber = ref<number>(502)
  const portTesting = ref(false)
  const portError = ref('')
  const portResult = shallowRef<PortCheckResult | null>(null)

  const visibleAdapters = computed(() => orderAdapters(adapters.value, showHidden.value, favoriteIds.value))
  const favoriteSet = computed(() => new Set(favoriteIds.value))

  watch(showHidden, () => (editing.value = null))

  async function loadAdapters(): Promise<void> {
    loading.value = true
    listError.value = ''
    try {
      const reply = await listNetworkAdapters()
      if (!Array.isArray(reply)) throw new Error('Svaret fra programmet er ikke en liste.')
      if (reply.some((a) => typeof a?.hidden !== 'boolean')) throw new Error(OUTDATED_HOST_TEXT)
      adapters.value = reply
    } catch (error) {
      listError.value = failureText(error)
    } finally {
      loading.value = false
    }
  }

  async function runAdapterChange(change: () => Promise<unknown>, success: string): Promise<void> {
    saving.value = true
    listError.value = ''
    successMessage.value = ''
    let failure: string | null = null
    try {
      await change()
      editing.value = null
      successMessage.value = success
    } catch (error) {
      failure = failureText(error)
      if (failure.trim() === '') failure = CHANGE_FAILED_TEXT
    }
    try {
      await loadAdapters()
      if (failure !== null) listError.value = listError.value ? `${failure} · ${listError.value}` : failure
    } finally {
      saving.value = false
    }
  }

  function toggleEnabled(adapter: NetworkAdapterInfo): Promise<void> {
    const success = `${adapter.name} er ${adapter.enabled ? 'deaktivert' : 'aktivert'}.`
    return runAdapterChange(() => setNetworkAdapterEnabled(adapter.index, !adapter.enabled), success)
  }

  function startEdit(adapter: NetworkAdapterInfo): void {
    const form = formFor(adapter)
    editing.value = adapter
    editDhcp.value = form.dhcp
    editIp.value = form.ip
    editPrefix.value = form.prefix
    editGateway.value = form.gateway
    successMessage.value = ''
  }

  function cancelEdit(): void {
    editing.value = null
  }

  async function saveEdit(): Promise<void> {
    const adapter = editing.value
    if (!adapter || saving.value) return
    const settings = {
      index: adapter.index,
      dhcp: editDhcp.value,
      ip: editIp.value.trim(),
      prefix: Number(editPrefix.value),
      gateway: editGateway.value.trim(),
    }
    await runAdapterChange(() => setNetworkAdapterIpv4(settings), `IP-innstillingene for ${adapter.name} er oppdatert.`)
  }

  async function testPort(): Promise<void> {
    if (portTesting.value) return
    portResult.value = null
    // A port the command cannot even take as its argument (above 65535, a fraction, empty) gets the command's own
    // answer for a port out of range here, not the command layer's text about the argument.
    const port = Number(portNumber.value)
    if (!Number.isInteger(port) || port < 1 || port > 65535) {
      portError.value = PORT_OUT_OF_RANGE
      return
    }
    portTesting.value = true
    portError.value = ''
    try {
      portResult.value = await checkNetworkPort(portIp.value.trim(), port)
    } catch (error) {
      portError.value = failureText(error)
    } finally {
      portTesting.value = false
    }
  }

  function toggleFavorite(adapter: NetworkAdapterInfo): void {
    const ids = favoriteIds.value
    favoriteIds.value = ids.includes(adapter.id) ? ids.filter((id) => id !== adapter.id) : [...ids, adapter.id]
    favoriteError.value = ''
    if (!writeFavorites(favoriteIds.value)) favoriteError.value = FAVORITE_STORE_FAILED_TEXT
  }

  return {
    adapters,
    showDetails,
    showHidden,
    favoriteIds,
    favoriteSet,
    favoriteError,
    loading,
    saving,
    listError,
    successMessage,
    editing,
    editDhcp,
    editIp,
    editPrefix,
    editGateway,
    portIp,
    portNumber,
    portTesting,
    portError,
    portResult,
    visibleAdapters,
    loadAdapters,
    runAdapterChange,
    toggleEnabled,
    startEdit,
    cancelEdit,
    saveEdit,
    testPort,
    toggleFavorite,
  }
}
