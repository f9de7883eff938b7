// Placeholder: the preview lands with the preview issue.
