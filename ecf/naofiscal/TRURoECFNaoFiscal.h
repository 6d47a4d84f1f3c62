#pragma once
// An ordinary text printer standing in for a fiscal printer: the driver
// keeps the fiscal memory (counters, day totals, its own tables, the current
// coupon) in a state file beside the program and prints every document as
// plain lines of Colunas characters, closed by the notice that it is not a
// fiscal coupon. The lines of a document being printed also go to a buffer
// file, printed again at the next activation when printing was cut short.

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TRURoECFClass.h"

#include <QFile>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TRURoECFNaoFiscal : public TRURoECFClass
{
public:
    struct Aliquota
    {
        kv::Decimal Aliquota;
        bool ISS = false;
        kv::Decimal TotalDia;
        QString Descricao;
    };
    // Payment forms and non-fiscal receipt kinds have the same fields.
    struct Tabela
    {
        QString Descricao;
        kv::Decimal TotalDia;
        QString Indice;
    };
    struct ItemCupom
    {
        QString Descricao;
        kv::Decimal ValorUnit;
        kv::Decimal Qtd;  // 0: cancelled
        int PosAliq = 0;
        QString Codigo;
        kv::Decimal BaseICMS;  // net value
        kv::Decimal Desconto;  // negative for a discount
    };
    struct PagamentoCupom
    {
        kv::Decimal ValorPago;  // negative for change
        int PosFPG = 0;
    };
    struct CNFCupom
    {
        kv::Decimal Valor;
        int PosCNF = 0;
    };
    // The fiscal memory the snapshot copies.
    struct Memoria
    {
        bool HorarioVerao = false;
        QDateTime DiaMovimento;
        int ReducoesZ = 0, LeiturasX = 0, CuponsCancelados = 0;
        kv::Decimal CuponsCanceladosTotal;
        int COOInicial = 0, COOFinal = 0, NumCupom = 0, NumGNF = 0, NumGRG = 0, NumCDC = 0, NumCER = 0;
        kv::Decimal GrandeTotal, VendaBruta;
        int NumCCF = 0;
        kv::Decimal SubTotal, TotalPago;
        std::vector<Aliquota> ListaAliquotas;
        std::vector<Tabela> ListaFormasPagamento;
        std::vector<Tabela> ListaComprovantesNaoFiscais;
        std::vector<ItemCupom> ItensCupom;
        std::vector<PagamentoCupom> PagamentosCupom;
        TRURoECFEstado Estado = estNaoInicializada;
        // The state of a coupon found open when the day changed (estLivre:
        // none): the Z cancels it first.
        TRURoECFEstado CupomDeixadoAberto = estLivre;
    };

    explicit TRURoECFNaoFiscal(TRURoComponent *AOwner);
    ~TRURoECFNaoFiscal() override;

    QString ArqINI;  // empty: the default name
    QString NomeArqINI;
    QStringList Buffer;
    QString fpNumSerie, fpNumECF;
    QString fpIE = QStringLiteral("012.345.678.90"), fpCNPJ = QStringLiteral("01.234.567/0001-22"),
            fpPAF = QStringLiteral("RURoMonitor"), fpIM = QStringLiteral("1234-0");
    int CRO = 1;
    QStringList Cabecalho;
    QStringList CabecalhoItem;
    QString MascaraItem = QStringLiteral("III CCCCCCCCCCCCC DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD QQQQQQQQ UUxVVVVVVVVV "
                                         "AAAAAAA TTTTTTTTTTT");
    QString ComandoAbrirGaveta, ComandoCortaPapelCompleto, ComandoCortaPapelParcial;
    Memoria M;
    std::vector<CNFCupom> CNFsCupom;
    QString ComandoAtivarCondensado = QString(QChar(15));
    QString ComandoExpandidoUmaLinha = QString(QChar(14));
    QString ComandoFimExpandido = QString(QChar(20));
    QString ComandoInicializacao = QString(QChar(27)) + u'@';

    // ---- The driver interface ----
    QString NumCupom() override;
    QString NumGNF() override;
    QString NumGRG() override;
    QString NumCDC() override;
    QString NumCCF() override;
    QString NumCFC() override;
    QString NumCRZ() override;
    QString NumECF() override { return fpNumECF; }
    QString NumSerie() override { return fpNumSerie; }
    QString NumVersao() override { return QStringLiteral("0.9.0a"); }
    kv::Decimal Subtotal() override { return M.SubTotal.round(2); }
    kv::Decimal TotalPago() override { return M.TotalPago.round(2); }
    kv::Decimal GrandeTotal() override { return M.GrandeTotal.round(2); }
    kv::Decimal VendaBruta() override { return M.VendaBruta.round(2); }
    QString CNPJ() override { return fpCNPJ; }
    QString IE() override { return fpIE; }
    QString IM() override { return fpIM; }
    QString PAF() override { return fpPAF; }
    QString UsuarioAtual() override { return QStringLiteral("0001"); }
    QString SubModeloECF() override { return QStringLiteral("BETA"); }
    QDateTime DataMovimento() override { return M.DiaMovimento; }
    QString NumCRO() override;
    kv::Decimal TotalSubstituicaoTributaria() override { return totalAliquota(0); }
    kv::Decimal TotalNaoTributado() override { return totalAliquota(1); }
    kv::Decimal TotalIsencao() override { return totalAliquota(2); }
    int NumUltimoItem() override { return int(M.ItensCupom.size()); }
    TRURoECFEstado Estado() override;
    bool HorarioVerao() override { return M.HorarioVerao; }
    bool Arredonda() override { return true; }
    void Ativar() override;
    void Desativar() override;
    void CarregaAliquotas() override;
    void LerTotaisAliquota() override { CarregaAliquotas(); }
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override { CarregaFormasPagamento(); }
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override { CarregaComprovantesNaoFiscais(); }
    using TRURoECFClass::AchaICMSAliquota;
    TRURoECFAliquota *AchaICMSAliquota(QString &aliquota) override;
    void ProgramaAliquota(const kv::Decimal &aliquota, QChar tipo, const QString &posicao) override;
    void ProgramaFormaPagamento(QString &descricao, bool permiteVinculado, const QString &posicao) override;
    void ProgramaComprovanteNaoFiscal(QString &descricao, const QString &tipo, const QString &posicao) override;
    void AbreNaoFiscal(const QString &cpfCnpj, const QString &nome, const QString &endereco) override;
    void RegistraItemNaoFiscal(const QString &codCNF, const kv::Decimal &valor, const QString &obs) override;
    void AbreCupom() override;
    void VendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS,
                   const kv::Decimal &qtd, const kv::Decimal &valorUnitario,
                   const kv::Decimal &valorDescontoAcrescimo, const QString &unidade,
                   const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo,
                   int codDepartamento) override;
    void CancelaItemVendido(int numItem) override;
    void SubtotalizaCupom(const kv::Decimal &descontoAcrescimo, const QString &mensagemRodape) override;
    void EfetuaPagamento(const QString &codFormaPagto, const kv::Decimal &valor, const QString &observacao,
                         bool imprimeVinculado, int codMeioPagamento) override;
    void FechaCupom(const QString &observacao, int indiceBMP) override;
    void CancelaCupom(int numCOOCancelar) override;
    void AbreGaveta() override;
    void CortaPapel(bool corteParcial) override;
    void LeituraX() override;
    void ReducaoZ(const QDateTime &dataHora) override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool eHorarioVerao) override;
    QString EnviaComando_ECF(const QString &cmd) override;
    using TRURoECFClass::AchaFPGDescricao;
    TRURoECFFormaPagamento *AchaFPGDescricao(const QString &descricao, bool buscaExata, bool ignorarCase,
                                             bool ignorarAcentos) override;
    TRURoECFComprovanteNaoFiscal *AchaCNFDescricao(const QString &descricao, bool buscaExata,
                                                   bool ignorarCase) override;
    void AbreRelatorioGerencial(int indice) override;
    void LinhaRelatorioGerencial(const QString &linha, int indiceBMP) override;
    void AbreCupomVinculado(const QString &coo, const QString &codFormaPagto, const QString &codComprovanteNaoFiscal,
                            const kv::Decimal &valor) override;
    void LinhaCupomVinculado(const QString &linha) override;
    void FechaRelatorio() override;

    // ---- Its own steps ----
    void SalvaEstado();
    void CarregaEstado();
    void AvisoLegal();
    void ZeraBuffer();
    void GravaBuffer();
    void ImprimeBuffer();
    void EnviaTexto(const QString &texto);
    void ImprimeLista(const QStringList &linhas);
    QStringList MontaLeitura();
    QStringList MontaCabecalho();
    QStringList MontaCabecalhoItem();
    QStringList MontaRodape();
    void GuardaCopia();
    // The ordinary cancellation of a coupon left open on a past day, before
    // anything clears the coupon lists.
    void CancelaCupomDeixadoAberto();
    void RestauraCopia();
    void IniciaDocumento(bool novoDia);
    kv::Decimal ValorTotalItem(const kv::Decimal &qtd, const kv::Decimal &valorUnit) const;
    QString PreencheMascara(const ItemCupom &item, int numero, const QString &unidade) const;
    int ColunasExpandido() const;
    int AchaFormaPagamento(const QString &indice) const;

    // The command text as stored ("#27,#64") and back.
    static QString ComandoParaTexto(const QString &comando);
    static QString TextoParaComando(const QString &texto);

private:
    kv::Decimal totalAliquota(int i) const;
    QString expandido(const QString &texto) const;
    void abreArqBuffer();
    void imprimeNoBuffer(const QString &texto);
    void carregaComandoGaveta();
    void carregaComandosCorte();
    QString textoAliquota(int pos) const;
    // A description not in the table is added (blank-filled to 20, also
    // in the caller's variable) and the state saved; false when it was
    // already there.
    bool programaTabela(std::vector<Tabela> &lista, QString &descricao);
    // The current document's lists emptied and its totals at 0.
    void LimpaDocumento();
    // Opens a managerial report or a linked receipt: its first lines (the
    // function moves the counters) and the document header.
    void abreRelatorio(const std::function<QStringList()> &cabecalho);

    Memoria m_copia;
    QFile m_arqBuffer;
    bool m_avisoLegalSim = true;
};
