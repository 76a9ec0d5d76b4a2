; found by its default extension
