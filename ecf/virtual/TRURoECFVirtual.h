#pragma once
// The software fiscal printer: a printer that exists only in memory and in
// a state text. TRURoECFVirtualClass keeps the whole fiscal memory (counters,
// day totals, the four tables, the current coupon), performs the fiscal
// operations itself and rewrites its state after every change; it prints
// nothing, every operation calls an empty hook through which a subclass
// prints or transmits the document. TRURoECFVirtual is the component an
// application places beside a TRURoECF and links through ECF.
//
// The state text is written in one fixed form whatever the system locale
// ("," decimals, dd/mm/yyyy dates) and the file is replaced through a
// temporary file, so a crash while saving keeps the previous state.

#include "ecf/base/DonoECF.h"
#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TRURoECFClass.h"
#include "ecf/base/TextoECF.h"
#include "platform/util/ArquivoIni.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TRURoECF;
class TRURoECFVirtualClass;
class TRURoECFVirtualClassCupom;

class TRURoECFVirtualClassItemCupom
{
public:
    TRURoECFVirtualClassCupom *Cupom = nullptr;
    int AliqPos = 0;
    int CodDepartamento = 0;
    QString Descricao;
    int Sequencia = 0;
    QString Unidade;
    kv::Decimal ValorUnit;
    kv::Decimal Qtd;  // 0: cancelled
    QString Codigo;
    kv::Decimal DescAcres;  // negative: discount

    kv::Decimal ValorTotal() const;
    kv::Decimal ValorLiquido() const;
    QString AsString() const;
    void SetAsString(const QString &texto);
};

class TRURoECFVirtualClassPagamentoCupom
{
public:
    QString Observacao;
    kv::Decimal ValorPago;  // never negative
    int PosFPG = 0;  // 0: change

    QString AsString() const;
    void SetAsString(const QString &texto);
};

class TRURoECFVirtualClassCNFCupom
{
public:
    QString Observacao;
    int Sequencia = 0;
    kv::Decimal Valor;  // 0 once cancelled
    int PosCNF = 0;

    QString AsString() const;
    void SetAsString(const QString &texto);
};

class TRURoECFVirtualClassAliquotaCupom
{
public:
    int AliqPos = 0;
    kv::Decimal Aliquota;
    kv::Decimal DescAcres;  // this rate's share of the subtotal adjustment
    QChar Tipo = QLatin1Char('T');
    kv::Decimal Total;

    kv::Decimal TotalLiquido() const { return Total + DescAcres; }
    QString AsString() const;
    void SetAsString(const QString &texto);
};

class TRURoECFVirtualClassAliquotasCupom : public TRURoECFLista<TRURoECFVirtualClassAliquotaCupom>
{
public:
    TRURoECFVirtualClassAliquotaCupom *AchaAliqPos(int aliqPos) const;
};

// The document being built (or the last one, until the next opens). Its
// sums are money: amounts rounded to four decimals as they are added.
class TRURoECFVirtualClassCupom
{
public:
    explicit TRURoECFVirtualClassCupom(TRURoECFVirtualClass *dono) : m_dono(dono) {}
    TRURoECFVirtualClass *Dono() const { return m_dono; }

    QString ChaveCupom;
    TRURoECFVirtualClassAliquotasCupom Aliquotas;
    TRURoECFLista<TRURoECFVirtualClassItemCupom> Itens;
    TRURoECFLista<TRURoECFVirtualClassPagamentoCupom> Pagamentos;
    TRURoECFLista<TRURoECFVirtualClassCNFCupom> CNFs;

    kv::Decimal TotalPago() const { return m_totalPago; }
    kv::Decimal SubTotal() const { return m_subTotal; }
    kv::Decimal SubTotalISSQN() const { return m_subTotalISSQN; }
    kv::Decimal DescontoAcrescimo() const { return m_descAcres; }
    kv::Decimal DescontoAcrescimoISSQN() const { return m_descAcresISSQN; }
    kv::Decimal SubTotalCupom() const { return m_subTotal + m_subTotalISSQN; }
    kv::Decimal DescAcresSubtotal() const { return m_descAcres + m_descAcresISSQN; }

    void Zera();
    TRURoECFVirtualClassItemCupom *VendeItem(const QString &codigo, const QString &descricao, const kv::Decimal &qtd,
                                             const kv::Decimal &valorUnit, const kv::Decimal &descAcres,
                                             const TRURoECFAliquota &aliquota, const QString &unidade,
                                             int codDepartamento);
    void SetDescAcresSubtotal(const kv::Decimal &valor);
    void VerificaFaixaItem(int numItem) const;
    void SomaAliquota(const TRURoECFAliquota &aliquota, const kv::Decimal &valor);
    void SubtraiAliquota(int aliqPos, const kv::Decimal &valor);
    void DescontoAcrescimoItem(int numItem, const kv::Decimal &valor);
    void CancelaDescontoAcrescimoItem(int numItem);
    void CancelaItem(int numItem);
    TRURoECFVirtualClassPagamentoCupom *EfetuaPagamento(const QString &observacao, int posFPG, const kv::Decimal &valor);
    TRURoECFVirtualClassCNFCupom *RegistraCNF(const QString &observacao, int posCNF, const kv::Decimal &valor);
    void CancelaCNF(int numCNF);
    void LerINI(const kv::ArquivoIni &ini);
    void GravaINI(kv::ArquivoIni &ini) const;

private:
    void somaPorTipo(QChar tipo, const kv::Decimal &valor);

    TRURoECFVirtualClass *m_dono;
    kv::Decimal m_totalPago;
    kv::Decimal m_subTotal;
    kv::Decimal m_subTotalISSQN;
    kv::Decimal m_descAcres;
    kv::Decimal m_descAcresISSQN;
};


class TRURoECFVirtualClass : public TRURoECFClass
{
public:
    using TRURoECFVirtualLerGravarINI = std::function<void(QStringList &ConteudoINI, bool &Tratado)>;
    using TRURoECFVirtualQuandoCancelarCupom =
        std::function<void(int NumCOOCancelar, TRURoECFVirtualClassCupom &CupomVirtual, bool &PermiteCancelamento)>;
    using TRURoECFVirtualQuandoMudarEstado =
        std::function<void(TRURoECFEstado EstadoAtual, TRURoECFEstado &NovoEstado)>;
    using TRURoECFVirtualQuandoImprimirLinha = std::function<void(const QString &ALinha)>;

    explicit TRURoECFVirtualClass(TRURoComponent *AOwner);
    ~TRURoECFVirtualClass() override;

    TRURoComponent *ECFVirtual = nullptr;
    TRURoECFVirtualQuandoCancelarCupom QuandoCancelarCupom;
    TRURoECFVirtualLerGravarINI QuandoGravarArqINI;
    TRURoECFVirtualLerGravarINI QuandoLerArqINI;
    TRURoECFVirtualQuandoMudarEstado QuandoMudarEstado;
    TRURoECFVirtualQuandoImprimirLinha QuandoImprimirLinha;  // for a printing subclass
    TRURoECFVirtualClassCupom Cupom{this};
    QString NomeArqINI;
    QString fpNumSerie;
    int fpNumECF = 1;
    QString fpIE, fpCNPJ, fpPAF, fpIM;
    bool fpHorarioVerao = false;
    QDateTime DiaMovimento;
    int ReducoesZ = 0, LeiturasX = 0, CuponsCancelados = 0;
    kv::Decimal CuponsCanceladosTotal, CuponsCanceladosTotalISSQN;
    int CNFCancelados = 0;
    kv::Decimal CNFCanceladosTotal;
    int CuponsCanceladosEmAberto = 0;
    kv::Decimal CuponsCanceladosEmAbertoTotal, CuponsCanceladosEmAbertoTotalISSQN;
    int COOInicial = 0, COOFinal = 0, fpNumCRO = 1, fpNumCupom = 0, fpNumGNF = 0, fpNumGRG = 0, fpNumCDC = 0,
        NumCER = 0;
    kv::Decimal fpGrandeTotal, fpVendaBruta;
    int fpNumCCF = 0;
    kv::Decimal fpTotalDescontos, fpTotalAcrescimos, fpTotalDescontosISSQN, fpTotalAcrescimosISSQN;
    // The state of a coupon found open when the day changed (estLivre:
    // none): the state then reads estRequerZ, and the Z cancels that coupon
    // first. Kept in the state text while set.
    TRURoECFEstado CupomDeixadoAberto = estLivre;
    // The coupon items of the day as the Z's Sintegra records need them, one
    // text each ("yyyyMMdd|COO|item|code|quantity|net value|rate position|
    // C when its coupon was cancelled|"), kept in the state until the Z of
    // their day writes its records.
    QStringList ItensDia;

    // Test seam: runs after the temporary state file is written and before
    // it replaces the old one; an exception there leaves the old file.
    std::function<void()> AntesDeSubstituirArquivo;
    // How long a command waits, in milliseconds, for another screen or
    // workstation to finish its command on the same printer.
    int EsperaMemoriaMs = 10000;

    // ---- Hooks and steps a subclass may override ----
    virtual TRURoDevice *GetDevice() const { return m_deviceVirtual; }
    virtual int GetColunas() const { return Colunas; }
    virtual void VerificaTabelas();
    virtual void INItoClass(const QStringList &linhas);
    virtual void ClasstoINI(QStringList &linhas);
    virtual void CriarMemoriaInicial();
    virtual void CarregaArqINI(QStringList &linhas);
    virtual void SalvaArqINI(const QStringList &linhas);
    virtual void AbreDia();
    virtual void AbreDocumento();
    virtual void AbreDocumentoVirtual() {}
    virtual void VendeItemVirtual(TRURoECFVirtualClassItemCupom &) {}
    virtual void CancelaItemVendidoVirtual(int) {}
    virtual void SubtotalizaCupomVirtual(const QString &) {}
    virtual void EfetuaPagamentoVirtual(TRURoECFVirtualClassPagamentoCupom &) {}
    virtual void FechaCupomVirtual(const QString &, int) {}
    virtual void DescontoAcrescimoItemAnteriorVirtual(TRURoECFVirtualClassItemCupom &, const kv::Decimal &) {}
    virtual void VerificaPodeCancelarCupom(int numCOOCancelar);
    virtual void CancelaCupomVirtual() {}
    virtual void LeituraXVirtual() {}
    virtual void ReducaoZVirtual(const QDateTime &) {}
    virtual void GetEstadoVirtual() {}
    virtual void EnviaConsumidorVirtual();
    virtual void CancelaDescontoAcrescimoItemVirtual(TRURoECFVirtualClassItemCupom &, const QString &) {}
    virtual void AbreRelatorioGerencialVirtual(int) {}
    virtual void AbreCupomVinculadoVirtual(const QString &, const TRURoECFFormaPagamento &, const QString &,
                                           const kv::Decimal &, const kv::Decimal &)
    {
    }
    virtual void FechaRelatorioVirtual() {}
    virtual void AbreNaoFiscalVirtual(const QString &, const QString &, const QString &) {}
    virtual void RegistraItemNaoFiscalVirtual(TRURoECFVirtualClassCNFCupom &) {}
    virtual void ReservadoVirtual() {}

    // ---- Non-virtual operations ----
    void Zera();
    void ZeraCupom() { Cupom.Zera(); }
    void SetEstadoECFVirtual(TRURoECFEstado novo);
    void LeArqINI();
    void GravaArqINI();
    QString NomeArqINIPadrao();
    void CriaAliquotasPadrao();
    void CriaFormasPagamentoPadrao();
    void AjustaAliquotas();
    void AjustaFormasPagamento();
    // ABNT NBR 5891 to two decimals when Arredonda (a final 5 followed only
    // by zeros keeps an even digit and raises an odd one), else truncation.
    kv::Decimal ArredondaECF(const kv::Decimal &valor) const;
    void SetDevice(TRURoDevice *device) { m_deviceVirtual = device; }
    void SetArredonda(bool valor) { m_arredonda = valor; }
    // The Sintegra records of the days closed by a Z (60M, 60A, 60D and 60I,
    // laid out as a printer's Sintegra file gives them), beside the state
    // file: its name without ".ini" and with "_sintegra.txt".
    QString NomeArqSintegra();

    // ---- The driver interface ----
    // Each value read writes "Get" + its name + ": " + the value to the log.
    QString ModeloStr() override { return fpModeloStr; }
    QDateTime DataHora() override;
    QString NumCupom() override;
    QString NumECF() override;
    QString NumSerie() override;
    QString NumVersao() override;
    kv::Decimal Subtotal() override;
    kv::Decimal TotalPago() override;
    QString NumReducoesZRestantes() override;
    QString CNPJ() override;
    QString IE() override;
    QString IM() override;
    QString UsuarioAtual() override;
    QDateTime DataHoraSB() override;
    QString SubModeloECF() override;
    QString PAF() override;
    QDateTime DataMovimento() override;
    kv::Decimal GrandeTotal() override;
    kv::Decimal VendaBruta() override;
    QString NumCRO() override;
    QString NumCCF() override;
    QString NumGNF() override;
    QString NumGRG() override;
    QString NumCDC() override;
    QString NumCFC() override;
    QString NumGNFC() override;
    QString NumCRZ() override;
    kv::Decimal TotalAcrescimos() override;
    kv::Decimal TotalDescontos() override;
    kv::Decimal TotalCancelamentos() override;
    kv::Decimal TotalCancelamentosEmAberto() override;
    kv::Decimal TotalSubstituicaoTributaria() override;
    kv::Decimal TotalIsencao() override;
    kv::Decimal TotalNaoTributado() override;
    kv::Decimal TotalAcrescimosISSQN() override;
    kv::Decimal TotalDescontosISSQN() override;
    kv::Decimal TotalCancelamentosISSQN() override;
    kv::Decimal TotalCancelamentosEmAbertoISSQN() override;
    kv::Decimal TotalSubstituicaoTributariaISSQN() override;
    kv::Decimal TotalIsencaoISSQN() override;
    kv::Decimal TotalNaoTributadoISSQN() override;
    kv::Decimal TotalCancelamentosOPNF() override;
    QString NumCOOInicial() override;
    int NumUltimoItem() override;
    TRURoECFEstado Estado() override;
    bool HorarioVerao() override;
    bool Arredonda() override;
    void Ativar() override;
    void CarregaAliquotas() override;
    void CarregaFormasPagamento() override;
    void CarregaRelatoriosGerenciais() override;
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisAliquota() override;
    void LerTotaisFormaPagamento() override;
    void LerTotaisRelatoriosGerenciais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    using TRURoECFClass::AchaICMSAliquota;
    TRURoECFAliquota *AchaICMSAliquota(QString &aliquota) override;
    void ProgramaAliquota(const kv::Decimal &aliquota, QChar tipo, const QString &posicao) override;
    void ProgramaFormaPagamento(QString &descricao, bool permiteVinculado, const QString &posicao) override;
    void ProgramaRelatoriosGerenciais(QString &descricao, const QString &posicao) override;
    void ProgramaComprovanteNaoFiscal(QString &descricao, const QString &tipo, const QString &posicao) override;
    void CancelaDescontoAcrescimoItem(int numItem, const QString &tipoAcrescimoDesconto) override;
    void AbreNaoFiscal(const QString &cpfCnpj, const QString &nome, const QString &endereco) override;
    void RegistraItemNaoFiscal(const QString &codCNF, const kv::Decimal &valor, const QString &obs) override;
    void CancelaItemNaoFiscal(int numItem) override;
    void FechaNaoFiscal(const QString &observacao, int indiceBMP) override;
    void Sangria(const kv::Decimal &valor, const QString &obs, const QString &descricaoCNF,
                 const QString &descricaoFPG, int indiceBMP) override;
    void AbreRelatorioGerencial(int indice) override;
    void LinhaRelatorioGerencial(const QString &linha, int indiceBMP) override;
    void AbreCupomVinculado(const QString &coo, const QString &codFormaPagto, const QString &codComprovanteNaoFiscal,
                            const kv::Decimal &valor) override;
    void LinhaCupomVinculado(const QString &linha) override;
    void FechaRelatorio() override;
    void CortaPapel(bool corteParcial) override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool eHorarioVerao) override;
    void IdentificaOperador(const QString &nomeOperador) override;
    void IdentificaPAF(const QString &nomeVersao, const QString &md5) override;
    QString TraduzirTag(const QString &tag) override;
    QString TraduzirTagBloco(const QString &tag, const QString &conteudo) override;
    void AbreCupom() override;
    void VendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS,
                   const kv::Decimal &qtd, const kv::Decimal &valorUnitario,
                   const kv::Decimal &valorDescontoAcrescimo, const QString &unidade,
                   const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo,
                   int codDepartamento) override;
    void CancelaItemVendido(int numItem) override;
    void DescontoAcrescimoItemAnterior(const kv::Decimal &valorDescontoAcrescimo, const QString &descontoAcrescimo,
                                       const QString &tipoDescontoAcrescimo, int numItem) override;
    void CancelaCupom(int numCOOCancelar) override;
    void SubtotalizaCupom(const kv::Decimal &descontoAcrescimo, const QString &mensagemRodape) override;
    void EfetuaPagamento(const QString &codFormaPagto, const kv::Decimal &valor, const QString &observacao,
                         bool imprimeVinculado, int codMeioPagamento) override;
    void FechaCupom(const QString &observacao, int indiceBMP) override;
    void LeituraX() override;
    void ReducaoZ(const QDateTime &dataHora) override;
    // Purpose 7 (Sintegra): the records of the days from the first date to
    // the last written to the file; a period without any refuses. No other
    // file is made by this printer.
    void ArquivoMFD_DLL(const QDateTime &dataInicial, const QDateTime &dataFinal, const QString &nomeArquivo,
                        const TRURoECFTiposDocumento &documentos, int finalidade) override;

protected:
    // The hold of a command on the printer's memory. Every screen and
    // workstation driving the same serial shares one state file, so the
    // outermost command takes the exclusive lock of "<state file>.lock"
    // and reads the state again when another wrote it since; nested
    // commands (and readers called from inside one) share that hold. A
    // memory kept by the state events (QuandoLerArqINI, QuandoGravarArqINI)
    // belongs to the application and takes no lock; an inactive printer has
    // no memory to hold.
    class Memoria
    {
    public:
        explicit Memoria(TRURoECFVirtualClass &ecf, bool recarrega = true);
        ~Memoria();
        Memoria(const Memoria &) = delete;
        Memoria &operator=(const Memoria &) = delete;

    private:
        TRURoECFVirtualClass &m_ecf;
    };

    // Runs the changes of an operation; on any error the last saved state
    // is reloaded and the error goes on unchanged.
    void Guardado(const std::function<void()> &passos);
    // The ordinary cancellation of a coupon left open on a past day, before
    // anything clears the coupon model.
    void CancelaCupomDeixadoAberto();
    TRURoECFAliquota &aliquotaDoItem(const TRURoECFVirtualClassItemCupom &item);
    // The log line of a value read, and the value.
    template <class T>
    T lido(const char *nome, const T &valor);
    kv::Decimal totalDaPosicao(int posicao);
    // The items of the coupon `coo` (those not cancelled in it) added to the
    // day's items; `cancelado` when the coupon itself was cancelled.
    void RegistraItensDia(int coo, bool cancelado);
    // A closed coupon cancelled: its items of the day are marked so.
    void CancelaItensDia(int coo);
    // The day's records as the Z about to be taken gives them, written to
    // the Sintegra file in place of any earlier records of the same day
    // (a Z refused after writing them and taken again writes them anew).
    void GravaRegistrosSintegraDia();
    template <class Registro, class Lista>
    void programaDescricao(Lista *lista, QString &descricao, int primeiroIndice,
                           const std::function<void(Registro &)> &completa);

private:
    bool memoriaEmArquivo() const { return !QuandoLerArqINI && !QuandoGravarArqINI; }
    void travaMemoria();
    void liberaMemoria();
    // A state file missing while the printer's Sintegra file holds days of
    // its serial, or while the database records coupons of it: the memory
    // was lost, and a new one would number again from 1 what the fiscal
    // files and the invoices already hold.
    void recusaMemoriaPerdida();

    TRURoDevice *m_deviceVirtual = nullptr;
    bool m_arredonda = true;
    int m_usoMemoria = 0;
    int m_trava = -1;
    // The state text as last read from or written to the file: a command
    // finding the file the same keeps what it holds.
    QByteArray m_estadoLido;
};

// The component: owns the software printer and links to a TRURoECF.
class TRURoECFVirtual : public TRURoECFDono
{
public:
    explicit TRURoECFVirtual(TRURoComponent *AOwner = nullptr);
    ~TRURoECFVirtual() override;

    TipoDono Tipo() const override { return donoECFVirtual; }
    TRURoECFComponente *Componente() const override;

    TRURoComponent *ECF() const { return m_ecf; }
    // A component that is not a TRURoECF raises a plain error.
    virtual void SetECF(TRURoComponent *Value);
    TRURoECFVirtualClass *ECFVirtualClass() const { return m_driver.get(); }
protected:
    void Notification(TRURoComponent *AComponent, TOperation Operation) override;
    virtual void CriaECFVirtualClass();
    std::unique_ptr<TRURoECFVirtualClass> m_driver;

private:
    TRURoComponent *m_ecf = nullptr;
};
