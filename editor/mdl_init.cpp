/*
 * Sets the tooltip of palette entry k from text k of the tile code table.
 */
#include "editor/mdl_init.h"

#include "editor/PictureBox.h"
#include "editor/TileCodes.h"
#include "editor/frm_LevEdit.h"

void InitTileToolTips(frm_LevEdit& form)
{
    for (std::size_t k = 0; k < zunk::kTileCodeCount; ++k)
        form.pic_tileset[k]->setToolTip(QString::fromLatin1(zunk::kTileToolTips[k]));
}
