-- The table of the preview-image database. Each line that begins with CREATE TABLE is one statement.
CREATE TABLE IF NOT EXISTS archiv_preview_data (ID INTEGER PRIMARY KEY AUTOINCREMENT, archivID INT, file_extension VARCHAR(8), file_content BLOB);
