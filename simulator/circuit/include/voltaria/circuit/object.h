// The common base of the simulator's objects.
//
// Lists of the circuit core hold plain pointers to this base, so that one list
// type serves cells, branches, nodes, report messages and the controls of a
// lesson. Every class that lists or documents create by kind carries a small
// run-time class record with a creation function.
#pragma once

class CObject;

struct CRuntimeClass {
    const char* className;
    // Builds a new object of the class; null for classes that cannot be made
    // without arguments.
    CObject* (*createObject)();
    const CRuntimeClass* baseClass;

    CObject* CreateObject() const { return createObject ? createObject() : nullptr; }
    bool IsDerivedFrom(const CRuntimeClass* other) const;
};

class CObject {
public:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
    virtual ~CObject();

    virtual const CRuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass* cls) const;

    // Kind code of an output control (2001 text, 2002 circuit, 2003 table,
    // 2004 button, 2005 graph) for control profiles and control windows; 0 for
    // every other object. Lists use it to decide which controls they delete.
    virtual int ControlKind() const { return 0; }

    static const CRuntimeClass classCObject;
};

// Run-time class record of a class derived from CObject; the DYNCREATE forms
// also give the class a creation function that uses its default constructor.
#define VOLT_DECLARE_DYNAMIC(cls)                                                                  \
public:                                                                                            \
    static const CRuntimeClass class##cls;                                                         \
    const CRuntimeClass* GetRuntimeClass() const override {                                        \
        return &class##cls;                                                                        \
    }

#define VOLT_DECLARE_DYNCREATE(cls)                                                                \
    VOLT_DECLARE_DYNAMIC(cls)                                                                      \
    static CObject* CreateObject();

#define VOLT_IMPLEMENT_DYNAMIC(cls, base)                                                          \
    const CRuntimeClass cls::class##cls { #cls, nullptr, &base::class##base };

#define VOLT_IMPLEMENT_DYNCREATE(cls, base)                                                        \
    CObject* cls::CreateObject() {                                                                 \
        return new cls;                                                                            \
    }                                                                                              \
    const CRuntimeClass cls::class##cls { #cls, &cls::CreateObject, &base::class##base };
