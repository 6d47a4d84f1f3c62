#pragma once
// What the counter NF-e data module tells the screen that issues through it:
// questions and errors, warnings, the note being checked, progress, the
// results of each note and of a situation query, and log lines. The receipt
// screen of the counter cash desk implements it; the methods keep their slot
// order.

#include <QString>

// The codes of IObserverNFE::Mensagem, so an observer can answer some of
// them without showing them. The flags each code is sent with are given
// beside it (bits of the message box).
enum CodigoMensagemNFe {
    cmInscricaoInvalidaUF = 1,     // 4: the recipient's registration does not fit the delivery state
    cmTiposEmissaoDisponiveis = 2, // 4: only normal, FSDA and DPEC emission
    cmJustificativaContingencia = 3, // 4: contingency needs a justification over 15 characters
    cmTextoSQL = 4,                // 8: the statement of the notes, when asked to show it
    cmConfirmaGeracao = 6,         // 16: only the answer 6 goes on
    cmNotasGeradas = 7,            // 8: how many notes were built
    cmPastaInexistente = 8,        // 8: the XML folder does not exist
    cmSelecioneNotas = 9           // 4: nothing selected
};

class IObserverNFE
{
public:
    virtual ~IObserverNFE() = default;

    // Returns the modal result (6 = yes).
    virtual int Mensagem(const QString &Texto, int Flags, int Codigo) = 0;
    virtual void Aviso(const QString &Texto) = 0;
    // The number (nNF) of the note being checked; empty when sending ended.
    virtual void NotaAtual(const QString &Texto) = 0;
    virtual void Status(const QString &Texto) = 0;
    virtual void ResultadoDPEC(const QString &Numero, const QString &Chave, const QString &Situacao,
                               const QString &Motivo) = 0;
    // Situacao: "confirmada", "denegada" or "não confirmada".
    virtual void ResultadoNota(const QString &Numero, const QString &Chave, const QString &Situacao,
                               const QString &Motivo, int CStat) = 0;
    virtual void Log(const QString &Texto) = 0;
    virtual void ResultadoNFCe(const QString &Numero, const QString &Chave, const QString &Situacao,
                               const QString &Motivo, const QString &Protocolo, const QString &Data,
                               const QString &Retorno) = 0;
};
