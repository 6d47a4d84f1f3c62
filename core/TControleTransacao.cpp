#include "core/TControleTransacao.h"

#include "core/ParticipacaoTransacao.h"

#include "platform/db/TDatabase.h"

#include <QObject>
#include <QPointer>

#include <utility>
#include <vector>

namespace {

TDatabase *controleDatabase = nullptr;
const void *controleDono = nullptr;

struct Participante {
    QPointer<QObject> parte;
    std::function<void()> aoDesfazer;
};
std::vector<Participante> participantes;

// The parts of a transaction that was taken back, each while it lives.
void avisaPartes(const std::vector<Participante> &partes)
{
    for (const Participante &p : partes) {
        if (!p.parte)
            continue;
        try {
            p.aoDesfazer();
        } catch (...) {
            // The rollback's cause is what the caller reports; a part that
            // cannot read again now (the connection lost) reads at its next
            // opening.
        }
    }
}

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
    participantes.clear();
}

void TControleTransacao::ConfirmarTransacao(const void *dono)
{
    if (!dono || dono != controleDono)
        return;
    // The owner is released first: a failed commit must not leave the
    // controller locked to an owner whose transaction is gone.
    controleDono = nullptr;
    const std::vector<Participante> partes = std::exchange(participantes, {});
    try {
        controleDatabase->Commit();
    } catch (...) {
        // A refused commit took everything back, as a rollback does.
        avisaPartes(partes);
        throw;
    }
}

void TControleTransacao::DesfazerTransacao(const void *dono)
{
    if (!dono || dono != controleDono)
        return;
    controleDono = nullptr;
    const std::vector<Participante> partes = std::exchange(participantes, {});
    controleDatabase->Rollback();
    avisaPartes(partes);
}

const void *TControleTransacao::Dono()
{
    return controleDono;
}

void kv::ParticipaTransacao(QObject *parte, std::function<void()> aoDesfazer)
{
    if (!parte || !controleDono)
        return;
    for (const Participante &p : participantes)
        if (p.parte == parte)
            return;
    participantes.push_back({parte, std::move(aoDesfazer)});
}
