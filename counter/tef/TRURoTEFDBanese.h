#pragma once
// Banese card manager: a program on the same machine that takes one-line
// fixed-position request records and answers with a status file and a
// response file of its own layout. The back-end turns a response into
// exchange-file lines of the current response, keeps a copy of the last
// response (and of the last movement report) for reprints, and confirms
// with a record of its own. Only card sales and three administrative
// operations are exchanged; cheques, cancellations and non-confirmations
// are answered without the manager.

#include "counter/tef/TRURoTEFDClass.h"

#include <QStringList>

#include <functional>

class TRURoTEFDRespBanese : public TRURoTEFDResp
{
public:
    bool TransacaoAprovada() override { return true; }
    void ProcessarLinhaAdicional(TRURoTEFLinha *Linha) override;
    void ConteudoToProperty() override;
};

class TRURoTEFDBanese : public TRURoTEFDClassSemTroca
{
public:
    explicit TRURoTEFDBanese(TRURoTEFD *AOwner);

    // The manager's request, status and response files are the base's
    // exchange files (ArqTemp, ArqReq, ArqSTS, ArqResp): the response's
    // folder is the one this desk holds while a card is under way. The
    // copies kept for reprints are the manager's own.
    const QString &ArqRespBkp() const { return m_ArqRespBkp; }
    void SetArqRespBkp(const QString &v) { m_ArqRespBkp = v.trimmed(); }
    const QString &ArqRespMovBkp() const { return m_ArqRespMovBkp; }
    void SetArqRespMovBkp(const QString &v) { m_ArqRespMovBkp = v; }

    // Called with -1 before every administrative operation: 1 reprints the
    // last receipt, 2 asks for report L, 3 for the movement report; any
    // other item builds a response from the last stored response.
    std::function<void(int &ItemSelecionado)> OnObtemInformacao;

    void AtivarGP() override;
    bool ADM() override;
    bool CRT(const kv::Decimal &Valor, const QString &IndiceFPG_ECF, const QString &DocumentoVinculado = {},
             int Moeda = 0) override;
    using TRURoTEFDClass::CNF;
    // Sends the confirmation record; the arguments are not used.
    void CNF(const QString &, const QString &, const QString &, const QString & = {}) override;
    bool ProcessarRespostaPagamento(const QString &IndiceFPG_ECF, const kv::Decimal &Valor) override;
    // A sale the manager confirmed cannot be cancelled through it: the
    // cashier is told it stays charged and needs a reversal, and it is not
    // reported as cancelled; the others are the base's.
    void CancelarTransacoesPendentesClass() override;

    // The receipt lines of a response's first line: pieces of 40 characters
    // from character 25 on.
    static QStringList LinhasComprovante(const QString &primeiraLinha);
    // A response or stored file larger than this is malformed.
    static constexpr qint64 TamanhoMaximoResposta = 64 * 1024;
    static const QString PerguntaImpressora;

private:
    enum class Registro { Venda, RelatorioL, Movimento };

    bool executarTransacao(const QString &header, const kv::Decimal &valor);
    bool enviarRequisicao(Registro tipo, const kv::Decimal &valor);
    bool aguardarResposta(Registro tipo);
    // Waits for the file with no deadline; false when interrupted.
    bool aguarda(const QString &arquivo, bool &interromper);
    void gravaRegistro(const QString &registro);
    void imprimirComprovante(const QStringList &linhas);
    QStringList leArquivo(const QString &arquivo) const;

    QString m_ArqRespBkp, m_ArqRespMovBkp;
};
