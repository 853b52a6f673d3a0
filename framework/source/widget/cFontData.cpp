/*
 * Reads a font variant from JSON and finds its font resource. Reading keeps just a hash of the
 * full path, which the lookup resolves on demand.
 */
#include "widget/cFontData.h"

#include "file/cFileContents.h"
#include "file/cPath.h"
#include "file/cResourceBmFont.h"
#include "file/sFile.h"
#include "graphics/sTexture.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"

namespace Vx {

void cFontData::readJson(const picojson::object& object) {
    std::string font;
    // An empty name gives hash 0 and also clears mpFont, so getFont returns null until mpFont is
    // set again.
    if (jsonGetString(font, object, "Font")) {
        mFontPathHash = font.empty() ? 0u : hashPath(cPath(font).getFullPath());
        mpFont = nullptr;
    }
    if (jsonGetString(mTexturePath, object, "mTexturePath") && !mTexturePath.empty()) {
        mTextureId = sTexture::nameToId(mTexturePath);
    }
    jsonGetFloat(mScale, object, "mScale");
    jsonGetFloat(mRubyScale, object, "mRubyScale");
    jsonGetFloat(mCrSpace, object, "mCrSpace");
    jsonGetFloat(mRubyCrSpace, object, "mRubyCrSpace");
    // Must follow the mScale read: with mScale 0.5 and no mCrScale key, mCrScale becomes 0.5.
    if (!jsonGetFloat(mCrScale, object, "mCrScale")) mCrScale = mScale;
}

const cResourceBmFont* cFontData::getFont() const {
    if (mFontPathHash == 0) return mpFont;
    const sFile* file = sFile::get();
    const cFileContents* entry = file ? file->findByPathHash(mFontPathHash) : nullptr;
    return entry ? entry->getResource<cResourceBmFont>() : nullptr;
}

}  // namespace Vx
