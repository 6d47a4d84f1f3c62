#pragma once
// The goods checkers: a checker is a partner plus a `conferente` row that
// gives it a category. The module edits both through its own partner
// module; a save writes the partner and the checker in one transaction, and
// deleting a checker keeps the partner, who may be registered again.

#include "registers/ModuloCadastroSimples.h"

class TDMPar;

class TDMConferente : public kv::ModuloCadastroSimples
{
    Q_OBJECT
public:
    explicit TDMConferente(QObject *dono);
    ~TDMConferente() override;

    TQuery &QueryConferente = Q;
    TUpdateSQL &UsConferente = US;
    TDataSource &DsConferente = Ds;
    TDMPar *DMPar;

    // A new checker and a new partner; altering edits both.
    void Novo();
    void Alterar();
    // Posts the checker (which posts the partner first), then applies both
    // in one transaction; a failure writes nothing, keeps both pending and
    // raises again.
    void Gravar();
    // Reopens the checker and its partner on a partner code.
    void Abrir(int codigo);
};
