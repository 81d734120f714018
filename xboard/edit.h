// Edit mode: building a position piece by piece from sub-command lines.
#pragma once

void xb_edit(const char *line);
