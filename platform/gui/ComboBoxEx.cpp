/*
 * Matches combo box rows to image list entries by index and copies the images into the rows as
 * icons, so rows added later need another UpdateImages() call.
 */
#include "ComboBoxEx.h"

#include "ImgList.h"

#include <QComboBox>
#include <QIcon>
#include <QPixmap>

TComboBoxEx::TComboBoxEx(TComponent* owner) : TComboBox(owner)
{
    SetStyle(csDropDownList);
}

TComboBoxEx::~TComboBoxEx() = default;

void TComboBoxEx::SetImages(TImageList* images)
{
    SetReference(images_, images);
    UpdateImages();
}

void TComboBoxEx::UpdateImages()
{
    auto* box = static_cast<QComboBox*>(Widget());
    for (int i = 0; i < box->count(); ++i) {
        const QImage image = images_ ? images_->Image(i) : QImage();
        // A row without an image gets an empty icon, which also removes one left by an earlier
        // list.
        box->setItemIcon(i, image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
    }
    if (images_)
        box->setIconSize(QSize(images_->Width(), images_->Height()));
    if (box->isVisible())
        FitItems();
}

void TComboBoxEx::Notification(TComponent* component, TOperation operation)
{
    TComboBox::Notification(component, operation);
    // The list is not owned; forgetting it on removal keeps UpdateImages() from reading a
    // destroyed object.
    if (operation == opRemove && component == images_)
        images_ = nullptr;
}
