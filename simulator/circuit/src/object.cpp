/*
 * Answers whether an object is of a given class: IsKindOf takes the object's class record and
 * IsDerivedFrom follows its baseClass links until the record matches or null ends the chain.
 */
#include "voltaria/circuit/object.h"

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* other) const {
    for (const CRuntimeClass* cls = this; cls; cls = cls->baseClass) {
        if (cls == other) {
            return true;
        }
    }
    return false;
}

const CRuntimeClass CObject::classCObject{"CObject", nullptr, nullptr};

CObject::~CObject() = default;

const CRuntimeClass* CObject::GetRuntimeClass() const {
    return &classCObject;
}

bool CObject::IsKindOf(const CRuntimeClass* cls) const {
    return GetRuntimeClass()->IsDerivedFrom(cls);
}
