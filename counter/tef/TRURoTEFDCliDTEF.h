#pragma once
// D-TEF: a client library loaded at run time whose transaction functions
// each run their own dialogue with the operator and the PIN pad and return
// a number when done. Afterwards the back-end reads the library's record of
// the last transaction (by character position) and the receipt file it
// leaves in the ArqResp folder, and turns both into exchange-file lines of
// the current response. The card type of a payment and the administrative
// operation are chosen by the application through two events; confirmation
// goes back to the library's confirmation functions.

#include "counter/tef/TRURoTEFDClass.h"

#include <QStringList>

#include <array>
#include <functional>
#include <memory>

namespace kv {
class BibliotecaDinamica;
}

class TRURoTEFDRespCliDTEF : public TRURoTEFDResp
{
public:
    bool TransacaoAprovada() override { return true; }
    void ProcessarLinhaAdicional(TRURoTEFLinha *Linha) override;
    void ConteudoToProperty() override;
};

using TRURoTEFDCliDTEFExibeMenu =
    std::function<void(const QString &Titulo, const QStringList &Opcoes, int &ItemSelecionado, bool &VoltarMenu)>;
using TRURoTEFDCliDTEFObtemInformacao = std::function<void(int &ItemSelecionado)>;

class TRURoTEFDCliDTEF : public TRURoTEFDClass
{
public:
    explicit TRURoTEFDCliDTEF(TRURoTEFD *AOwner);
    ~TRURoTEFDCliDTEF() override;

    // In the order in which they are resolved; every one is required.
    static constexpr int NumRotinas = 25;
    static const std::array<const char *, NumRotinas> NomesRotinas;
    // The library's record of a transaction fills an area of this size.
    static constexpr int TamanhoLog = 258;
    // A receipt file larger than this is malformed.
    static constexpr qint64 TamanhoMaximoComprovante = 64 * 1024;

    // Where the library lies: its folder and file name.
    QString PastaBiblioteca;
    QString ArquivoBiblioteca = QStringLiteral("DPOSDRV.DLL");
    // The folder prefix where the library leaves its receipt files, with
    // its final delimiter.
    const QString &ArqResp() const { return m_ArqResp; }
    void SetArqResp(const QString &v) { m_ArqResp = v.trimmed(); }
    // The extension of the receipt files.
    QString NumeroTerminal;
    TRURoTEFDCliDTEFExibeMenu OnExibeMenu;
    // -1 before a payment (the card type), 0 before a confirmation (which
    // confirmation function).
    TRURoTEFDCliDTEFObtemInformacao OnObtemInformacao;

    const QString &NumeroControle() const { return m_NumeroControle; }
    bool RotinaCarregada(int i) const { return m_rotinas.at(i) != nullptr; }

    void Inicializar() override;
    void DesInicializar() override;
    void AtivarGP() override;
    bool FinalizaPorDocumento() const override { return true; }
    void VerificaAtivo() override {}
    bool ADM() override;
    bool CRT(const kv::Decimal &Valor, const QString &IndiceFPG_ECF, const QString &DocumentoVinculado = {},
             int Moeda = 0) override;
    bool CHQ(const kv::Decimal &Valor, const QString &IndiceFPG_ECF, const QString &DocumentoVinculado,
             const QString &CMC7, QChar TipoPessoa, const QString &DocumentoPessoa, const QDate &DataCheque,
             const QString &Banco, const QString &Agencia, const QString &AgenciaDC, const QString &Conta,
             const QString &ContaDC, const QString &Cheque, const QString &ChequeDC,
             const QString &Compensacao = {}) override;
    using TRURoTEFDClass::CNC;
    using TRURoTEFDClass::CNF;
    using TRURoTEFDClass::NCN;
    void CNF(const QString &Rede, const QString &NSU, const QString &Finalizacao,
             const QString &DocumentoVinculado = {}) override;
    bool CNC(const QString &Rede, const QString &NSU, const QDateTime &DataHoraTransacao, const kv::Decimal &Valor,
             const QString &CodigoAutorizacaoTransacao = {}) override;
    void NCN(const QString &Rede, const QString &NSU, const QString &Finalizacao, const kv::Decimal &Valor = {},
             const QString &DocumentoVinculado = {}) override;
    bool ProcessarRespostaPagamento(const QString &IndiceFPG_ECF, const kv::Decimal &Valor) override;

    int IniciarTransacaoDTEF(int Modalidade, const QString &Header, const kv::Decimal &Valor,
                             const QString &Documento);
    void FinalizarTransacaoDTEF(const QString &Rede, bool Confirma, const QString &NSU, const QString &Documento);
    // The response lines of a transaction from its receipt and the
    // library's plain and extended records of it.
    void MontarRespostaDTEF(const QString &NumeroControle, const QStringList &Linhas);
    void ImprimirComprovanteDTEF(const QStringList &Linhas);

    // The value as the library takes it: cents, 12 digits; the document, 6.
    static QByteArray TextoValor(const kv::Decimal &Valor);
    static QByteArray TextoDocumento(const QString &Documento);

private:
    void carrega();
    void *rotina(int i) const { return m_rotinas.at(i); }
    int chama(const char *nome) const;
    int chama(const char *nome, const QByteArray &a) const;
    QString logUltimaTransacao(bool estendido) const;
    QStringList leComprovante(const QString &arquivo) const;

    std::unique_ptr<kv::BibliotecaDinamica> m_biblioteca;
    std::array<void *, NumRotinas> m_rotinas{};
    QString m_ArqResp;
    QString m_NumeroControle;
};
