#pragma once
// The electronic invoice (NF-e, model 55) of one invoiced service invoice,
// issued by the program itself: built from the database into the NF-e
// component of its own data module, generated, signed, validated and saved
// under the automatic XML folder, transmitted, its protocol or denial kept
// in nfeserv, its DANFE printed and exported, and the service invoice
// effected. Every step reports one line through OnMensagem; no transaction
// spans an action, so what an earlier step wrote stays when a later one
// fails.

#include "core/TDMConfig.h"
#include "dfe/nfe/issuing/TDMRuroNFE.h"

#include <QString>

#include <functional>

class TDataSet;

class TServicoPVServNFe
{
public:
    // Kinds: 0 plain, 1 error, 3 success.
    using Mensagem = std::function<void(const QString &texto, int tipo)>;

    TServicoPVServNFe();
    ~TServicoPVServNFe();

    TServicoPVServNFe(const TServicoPVServNFe &) = delete;
    TServicoPVServNFe &operator=(const TServicoPVServNFe &) = delete;

    // The service invoice every action works on; set before each one.
    int Codigo = 0;
    Mensagem OnMensagem;  // unset: silent

    TDMRuroNFE &DMRuroNFE() { return m_dmRuroNFE; }
    TDMConfig &DMConfig() { return m_dmConfig; }

    void ConfiguraComponente();
    // Builds, generates, signs, validates and saves the note of the service
    // invoice and stores its key.
    void GerarXML();
    // Transmits the notes the last GerarXML left in the component; each
    // authorised one has its protocol stored, is printed and effected.
    void Enviar();
    // Asks the authority about the stored key and keeps its answer.
    void Consultar();
    // DANFE and PDF of the saved XML of the service invoice.
    void Imprimir();
    void Efetivar();

    // The note of the service invoice, built into the component's cleared
    // collection. Raises with the reason on a CST no table knows.
    void GeraNFe();

private:
    struct Nota;

    void mensagem(const QString &texto, int tipo = 0) const;
    void IniciaNota(TDataSet *Q, Nota &nota);
    void AdicionaItem(TDataSet *Q, Nota &nota);
    void FechaNota(Nota &nota);
    void SalvaXML();
    void GravaProtocoloEnvio(int indice);

    TDMConfig m_dmConfig;
    TDMRuroNFE m_dmRuroNFE;
};
