#pragma once
// One TEF response: its raw content in the exchange format and the same data
// decoded into properties. Each back-end family decodes the content its own
// way (ConteudoToProperty); copies of approved responses wait in the list of
// pending responses until they are confirmed or undone.

#include "counter/tef/TRURoTEFArquivo.h"
#include "platform/db/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

enum TRURoTEFRespParceladoPor { parcNenhum, parcADM, parcLoja };
enum TRURoTEFRespTipoOperacao { opOutras, opAVista, opParcelado, opPreDatado };

struct TRURoTEFRespParcela
{
    QDate Vencimento;
    kv::Decimal Valor;
    QString NSUParcela;
};
using TRURoTEFRespParcelas = std::vector<TRURoTEFRespParcela>;

// Card data of the electronic fiscal document.
struct TRURoTEFRespNFCeSAT
{
    QString CodCredenciadora;
    QString Autorizacao;
    QString Bandeira;
    QString CNPJCredenciadora;
    QString DonoCartao;
    QString DataExpiracao;
    QString UltimosQuatroDigitos;
};

// One correspondent-banking item (library back-ends).
struct TRURoTEFRespCB
{
    kv::Decimal Acrescimo;
    QDate DataPagamento;
    QDate Vencimento;
    kv::Decimal Desconto;
    QString Tipo;
    QString NSUCancelamento;
    QString Documento;
    int Indice = 0;
    kv::Decimal ValorOriginal;
    kv::Decimal ValorPago;
};

struct TRURoTEFRespListaCB
{
    std::vector<TRURoTEFRespCB> Itens;
    kv::Decimal TotalTitulos;
    kv::Decimal TotalTitulosNaoPago;
};

// The properties of a response, copied as a whole by Assign.
struct TRURoTEFRespDados
{
    QString Agencia;
    QString AgenciaDC;
    QString Autenticacao;
    QString ArqRespPendente;
    bool ViaClienteReduzida = false;
    QString Banco;
    QString Cheque;
    QString ChequeDC;
    QString CMC7;
    QString CodigoAutorizacaoTransacao;
    QString CodigoOperadoraCelular;
    QString Conta;
    QString ContaDC;
    TRURoTEFArquivo Conteudo;
    TRURoTEFRespListaCB CorrespBancarios;
    QDate DataCheque;
    QDateTime DataHoraTransacaoCancelada;
    QDateTime DataHoraTransacaoComprovante;
    QDateTime DataHoraTransacaoHost;
    QDateTime DataHoraTransacaoLocal;
    QDate DataPreDatado;
    QString DocumentoPessoa;
    QString Finalizacao;
    QString Header;
    int ID = 0;
    int Moeda = 0;
    QString NomeAdministradora;
    QString NomeOperadoraCelular;
    QString NSU;
    QString NSUTransacaoCancelada;
    qint64 NumeroLoteTransacao = 0;
    QString NumeroRecargaCelular;
    int QtdLinhasComprovante = 0;
    int QtdParcelas = 0;
    QString Rede;
    QString StatusTransacao;
    QString TextoEspecialCliente;
    QString TextoEspecialOperador;
    QChar TipoPessoa = QLatin1Char(' ');
    int TipoTransacao = 0;
    QString Trailer;
    QString BIN;
    kv::Decimal ValorTotal;
    kv::Decimal ValorOriginal;
    kv::Decimal ValorRecargaCelular;
    kv::Decimal Saque;
    kv::Decimal Desconto;
    kv::Decimal TaxaServico;
    QString DocumentoVinculado;
    int TipoParcelamento = 0;
    TRURoTEFRespParcelas Parcelas;
    QStringList ImagemComprovante1aVia;
    QStringList ImagemComprovante2aVia;
    QDate DataVencimento;
    QString Instituicao;
    QString ModalidadePagto;
    QString ModalidadePagtoDescrita;
    QString ModalidadePagtoExtenso;
    QString CodigoRedeAutorizada;
    bool Debito = false;
    bool Credito = false;
    bool Voucher = false;
    bool Digitado = false;
    TRURoTEFRespParceladoPor ParceladoPor = parcNenhum;
    kv::Decimal ValorEntradaCDC;
    QDate DataEntradaCDC;
    TRURoTEFRespTipoOperacao TipoOperacao = opOutras;
    TRURoTEFRespNFCeSAT NFCeSAT;
    int IdPagamento = 0;
    int IdRespostaFiscal = 0;
    QString SerialPOS;
    QString Estabelecimento;
    QString CodigoBandeiraPadrao;
    bool ExigeConfirmacao = false;
    QString QRCode;
    QString CodigoCarteiraDigital;
    QString NomeCarteiraDigital;
    QString InformacaoAdicional1;
    QString NSU_TEF;
    QString InformacaoAdicional2;
    bool Sucesso = false;


protected:
    bool m_CNFEnviado = false;
    QString m_ArqBackup;
    QString m_NumeroCartao;
};

class TRURoTEFResp : public TRURoTEFRespDados
{
public:
    TRURoTEFResp() = default;
    virtual ~TRURoTEFResp() = default;
    TRURoTEFResp(const TRURoTEFResp &) = delete;
    TRURoTEFResp &operator=(const TRURoTEFResp &) = delete;

    virtual bool TransacaoAprovada();
    // Copies every property and the content, then decodes the content with
    // this object's own decoder.
    virtual void Assign(const TRURoTEFResp &Source);
    virtual void ConteudoToProperty();
    // The internal 899 lines; any other line is ignored.
    virtual void ProcessarLinhaAdicional(TRURoTEFLinha *Linha);
    virtual void Clear();

    // Clear, load the content (a missing file raises), decode.
    void LeArquivo(const QString &nomeArquivo);
    TRURoInformacao *LeInformacao(int identificacao, int sequencia = 0)
    {
        return Conteudo.LeInformacao(identificacao, sequencia);
    }

    bool CNFEnviado() const { return m_CNFEnviado; }
    // Writes 899-001 = "S" or "N" so the state survives in the backup file.
    void SetCNFEnviado(bool valor);
    const QString &ArqBackup() const { return m_ArqBackup; }
    void SetArqBackup(const QString &valor);
    const QString &NumeroCartao() const { return m_NumeroCartao; }
    // Derives BIN and the last four digits when those are still empty.
    void SetNumeroCartao(const QString &valor);
};

// Owning list of responses.
class TRURoTEFRespostas
{
public:
    virtual ~TRURoTEFRespostas() = default;
    int Count() const { return static_cast<int>(m_itens.size()); }
    TRURoTEFResp *GetObject(int Index) const { return m_itens.at(Index).get(); }
    void Add(std::unique_ptr<TRURoTEFResp> resp) { m_itens.push_back(std::move(resp)); }
    void Clear() { m_itens.clear(); }

private:
    std::vector<std::unique_ptr<TRURoTEFResp>> m_itens;
};

class TRURoTEFRespostasPendentes : public TRURoTEFRespostas
{
};
