#include "core/TControleTransacao.h"

#include "platform/db/TDatabase.h"

namespace {

TDatabase *controleDatabase = nullptr;
const void *controleDono = nullptr;

} // namespace

void TControleTransacao::DefineDatabase(TDatabase *database)
{
    controleDatabase = database;
}

TDatabase *TControleTransacao::RetornaDatabase()
{
    return controleDatabase;
}

void TControleTransacao::IniciarTransacao(const void *dono)
{
    if (!dono || controleDono || controleDatabase->InTransaction())
        return;
    controleDatabase->StartTransaction();
    controleDono = dono;
}

void TControleTransacao::ConfirmarTransacao(const void *dono)
{
    if (!dono || dono != controleDono)
        return;
    // The owner is released first: a failed commit must not leave the
    // controller locked to an owner whose transaction is gone.
    controleDono = nullptr;
    controleDatabase->Commit();
}

void TControleTransacao::DesfazerTransacao(const void *dono)
{
    if (!dono || dono != controleDono)
        return;
    controleDono = nullptr;
    controleDatabase->Rollback();
}

const void *TControleTransacao::Dono()
{
    return controleDono;
}
