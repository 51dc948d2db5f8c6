#pragma once
// One reference held on a plug-in object.

class DrivFlex;

namespace fx::viewers {

class Referencia {
public:
    Referencia() = default;
    // Takes a reference on `objeto` (null: holds nothing).
    explicit Referencia(DrivFlex* objeto);
    // Drops the reference; a failure of the object's destructor is shown in the exception box.
    ~Referencia();
    Referencia(const Referencia&) = delete;
    Referencia& operator=(const Referencia&) = delete;

    DrivFlex* get() const { return objeto_; }
    explicit operator bool() const { return objeto_ != nullptr; }

    // Drops the reference now, deleting the object when it was the last; the object is forgotten before it is
    // deleted, also when its destructor throws.
    void soltar();

private:
    DrivFlex* objeto_ = nullptr;
};

} // namespace fx::viewers
