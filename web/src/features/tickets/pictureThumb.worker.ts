// Draws small thumbnails of the ticket's pictures off the page's thread: a picture's bytes in, a copy scaled so its
// shorter side is `side` pixels out (never enlarged). A picture that cannot be read answers without a thumbnail.
interface ThumbRequest {
  id: number
  picture: Blob
  side: number
}

self.onmessage = async (event: MessageEvent<ThumbRequest>) => {
  const { id, picture, side } = event.data
  try {
    const bitmap = await createImageBitmap(picture)
    const scale = Math.min(1, side / Math.min(bitmap.width, bitmap.height))
    const canvas = new OffscreenCanvas(
      Math.max(1, Math.round(bitmap.width * scale)),
      Math.max(1, Math.round(bitmap.height * scale)),
    )
    canvas.getContext('2d')!.drawImage(bitmap, 0, 0, canvas.width, canvas.height)
    bitmap.close()
    const type = picture.type === 'image/jpeg' ? 'image/jpeg' : 'image/png'
    self.postMessage({ id, thumb: await canvas.convertToBlob({ type, quality: 0.85 }) })
  } catch {
    self.postMessage({ id })
  }
}
