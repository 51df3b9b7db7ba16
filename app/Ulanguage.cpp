// The language texts of the application and the table of language files.
