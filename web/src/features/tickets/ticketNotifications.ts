// The store "ticket-notifications": unread changes and mentions per ticket for the sidebar badge. The feature is
// switched off in this system: it never fetches, stays empty and its count stays 0, but it keeps its shape so the
// layout, the board and the ticket page read it as they would with the feature on.
import { defineStore } from 'pinia'
import { computed, ref, watch } from 'vue'
import { useAuthStore } from '@/shell/session/authStore'

export interface TicketNotificationEntry {
  is_assigned_to_me: boolean
  has_unread_changes: boolean
  unread_mention_count: number
}

export const useTicketNotifications = defineStore('ticket-notifications', () => {
  const enabled = false as const
  const byTicketId = ref(new Map<number, TicketNotificationEntry>())
  const loaded = ref(false)
  const error = ref('')

  const sidebarCount = computed(() => {
    let count = 0
    for (const entry of byTicketId.value.values()) {
      if ((entry.is_assigned_to_me && entry.has_unread_changes) || entry.unread_mention_count > 0) count++
    }
    return count
  })

  // Another user's marks must never show: the state goes at the very moment the session changes.
  const auth = useAuthStore()
  watch(
    () => auth.token,
    () => {
      byTicketId.value = new Map()
      loaded.value = false
      error.value = ''
    },
    { flush: 'sync' },
  )

  async function refresh(): Promise<void> {}
  function markSeen(_ticketId: number, _cursor: unknown): void {}
  function start(): void {}
  function stop(): void {}

  return { enabled, byTicketId, loaded, error, sidebarCount, refresh, markSeen, start, stop }
})
