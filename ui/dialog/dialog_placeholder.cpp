// Placeholder: the dialog lands with the interactive-run issue.
