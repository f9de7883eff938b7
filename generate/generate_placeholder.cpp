// Placeholder: the generator lands with the generation issue.
