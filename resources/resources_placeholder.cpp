// Placeholder: resources land with the interactive-run issue.
