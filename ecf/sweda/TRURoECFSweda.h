#pragma once
// The Sweda fiscal printers of the ESC "." protocol: ESC "." + command +
// "}" frames without checksum, answers ".+" (with a status counter), ".-"
// (with a text) and ".-P" (line and paper status), the model family
// ("level") most commands depend on, and the end-of-printing check run
// while a document prints.

#include "ecf/base/TRURoECFClass.h"

#include "platform/util/BibliotecaDinamica.h"

#include <QList>

#include <functional>
#include <memory>
#include <set>
#include <tuple>

class TRURoECFSweda : public TRURoECFClass
{
public:
    explicit TRURoECFSweda(TRURoComponent *AOwner);
    ~TRURoECFSweda() override;

    int NivelModelo = 0;  // 0: not identified yet
    QChar LetraModelo = QChar(u' ');
    QString CacheVersao;
    QString CacheNumECF;
    QString CacheNumCRO;
    QString CacheSubModelo;
    bool FlagArredonda = false;
    int VinculadosNoCupom = 0;
    QString UltimoCodigoStatus;
    kv::Decimal TotalPagoCupom = kv::Decimal(-1);  // below 0: not paying
    QString CabecalhoVinculado;
    QDateTime NaoConsultarAte;  // null: no limit
    bool VinculadoImpresso = false;

    // The family of the printer, 1 to 5 (0: not identified), with the
    // model name, rounding, detail memory and thermal flags.
    int IdentificaModelo();
    // Reads what the printer still sends and purges the port.
    void LimpaEntrada(const QString &rotulo);
    // Waits up to `ms` for the printer to reach one of the states.
    void AguardaEstado(const std::set<TRURoECFEstado> &estados, int ms);
    // The end-of-printing check: true once the printer prints no more.
    bool EmLinhaRapido(QDateTime &tempoLimite);

    void Ativar() override;
    QString EnviaComando_ECF(const QString &cmd) override;
    bool VerificaFimLeitura(QString &retorno, QDateTime &tempoLimite) override;
    bool VerificaFimImpressao(QDateTime &tempoLimite) override { return EmLinhaRapido(tempoLimite); }
    QString NumVersao() override;
    QString SubModeloECF() override { return CacheSubModelo; }
    bool Arredonda() override { return FlagArredonda; }

    // State, counters, registers and totals.
    TRURoECFEstado Estado() override;
    bool GavetaAberta() override;
    bool PoucoPapel() override;
    bool HorarioVerao() override;
    bool ChequePosicionado() override;
    QDateTime DataHora() override;
    QDateTime DataMovimento() override;
    QDateTime DataHoraSB() override;
    kv::Decimal Subtotal() override;
    kv::Decimal TotalPago() override;
    int NumUltimoItem() override;
    QString NumCupom() override;
    QString NumCCF() override;
    QString NumGNF() override;
    QString NumGRG() override;
    QString NumCDC() override;
    QString NumCRO() override;
    QString NumECF() override;
    QString NumSerie() override;
    QString NumCOOInicial() override;
    QString NumCRZ() override;
    QString NumReducoesZRestantes() override;
    QString CNPJ() override;
    QString IE() override;
    QString IM() override;
    QString UsuarioAtual() override;
    QString Cliche() override;
    kv::Decimal GrandeTotal() override;
    kv::Decimal VendaBruta() override;
    kv::Decimal TotalTroco() override;
    kv::Decimal TotalCancelamentos() override;
    kv::Decimal TotalDescontos() override;
    kv::Decimal TotalCancelamentosISSQN() override;
    kv::Decimal TotalDescontosISSQN() override;
    kv::Decimal TotalIsencao() override;
    kv::Decimal TotalNaoTributado() override;
    kv::Decimal TotalSubstituicaoTributaria() override;
    kv::Decimal TotalAcrescimos() override;
    kv::Decimal TotalAcrescimosISSQN() override;
    kv::Decimal TotalIsencaoISSQN() override;
    kv::Decimal TotalNaoTributadoISSQN() override;
    kv::Decimal TotalSubstituicaoTributariaISSQN() override;

    // Tables.
    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    void ProgramaAliquota(const kv::Decimal &aliquota, QChar tipo, const QString &posicao) override;
    TRURoECFAliquota *AchaICMSAliquota(QString &aliquota) override;
    using TRURoECFClass::AchaICMSAliquota;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    void ProgramaFormaPagamento(QString &descricao, bool permiteVinculado, const QString &posicao) override;
    void CarregaRelatoriosGerenciais() override;
    void LerTotaisRelatoriosGerenciais() override { CarregaRelatoriosGerenciais(); }
    void ProgramaRelatoriosGerenciais(QString &descricao, const QString &posicao) override;
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    void ProgramaComprovanteNaoFiscal(QString &descricao, const QString &tipo, const QString &posicao) override;
    TRURoECFComprovanteNaoFiscal *AchaCNFDescricao(const QString &descricao, bool buscaExata,
                                                   bool ignorarCase) override;

    // Documents.
    void LeituraX() override;
    void ReducaoZ(const QDateTime &dataHora) override;
    void AbreGaveta() override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool eHorarioVerao) override;
    void CorrigeEstadoErro(bool reducaoZ) override;
    void AbreCupom() override;
    void CancelaCupom(int numCOOCancelar) override;
    void CancelaItemVendido(int numItem) override;
    void VendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS,
                   const kv::Decimal &qtd, const kv::Decimal &valorUnitario,
                   const kv::Decimal &valorDescontoAcrescimo, const QString &unidade,
                   const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo,
                   int codDepartamento) override;
    void DescontoAcrescimoItemAnterior(const kv::Decimal &valorDescontoAcrescimo, const QString &descontoAcrescimo,
                                       const QString &tipoDescontoAcrescimo, int numItem) override;
    void SubtotalizaCupom(const kv::Decimal &descontoAcrescimo, const QString &mensagemRodape) override;
    void CancelaDescontoAcrescimoSubTotal(QChar tipoAcrescimoDesconto) override;
    void EfetuaPagamento(const QString &codFormaPagto, const kv::Decimal &valor, const QString &observacao,
                         bool imprimeVinculado, int codMeioPagamento) override;
    void FechaCupom(const QString &observacao, int indiceBMP) override;
    void AbreRelatorioGerencial(int indice) override;
    void LinhaRelatorioGerencial(const QString &linha, int indiceBMP) override;
    void AbreCupomVinculado(const QString &coo, const QString &codFormaPagto, const QString &codComprovanteNaoFiscal,
                            const kv::Decimal &valor) override;
    void LinhaCupomVinculado(const QString &linha) override;
    void FechaRelatorio() override;
    void PulaLinhas(int numLinhas) override;
    void CortaPapel(bool corteParcial) override;
    void RelatorioGerencial(const QStringList &relatorio, int vias, int indice) override;
    void CupomVinculado(const QStringList &relatorio, int vias) override;
    void CancelaImpressaoCheque() override;
    void ImprimeCheque(const QString &banco, const kv::Decimal &valor, const QString &favorecido,
                       const QString &cidade, const QDateTime &data, const QString &observacao) override;
    QString LeCMC7() override;
    void AbreNaoFiscal(const QString &cpfCnpj, const QString &nome, const QString &endereco) override;
    void RegistraItemNaoFiscal(const QString &codCNF, const kv::Decimal &valor, const QString &obs) override;
    void NaoFiscalCompleto(const QString &codCNF, const kv::Decimal &valor, const QString &codFormaPagto,
                           const QString &obs, int indiceBMP) override;
    // A whole non-fiscal receipt through the component (its events and log
    // run): the sub-total and the payment may have been taken by the
    // printer on its own, so their errors are ignored; any other failure
    // cancels the receipt and is raised. The SwedaSTX driver runs the same.
    static void NaoFiscalCompletoComponente(TRURoECFComponente *c, const QString &codCNF, const kv::Decimal &valor,
                                            const QString &codFormaPagto, const QString &obs, int indiceBMP);
    void IdentificaPAF(const QString &nomeVersao, const QString &md5) override;

    // Memory readings and the maker's library files.
    void LeituraMemoriaFiscal(const QDateTime &dataInicial, const QDateTime &dataFinal, bool simplificada) override;
    void LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool simplificada) override;
    void LeituraMemoriaFiscalSerial(const QDateTime &dataInicial, const QDateTime &dataFinal, QStringList &linhas,
                                    bool simplificada) override;
    void LeituraMemoriaFiscalSerial(int reducaoInicial, int reducaoFinal, QStringList &linhas,
                                    bool simplificada) override;
    void LeituraXSerial(QStringList &linhas) override;
    void LeituraMFDSerial(const QDateTime &dataInicial, const QDateTime &dataFinal, QStringList &linhas,
                          const TRURoECFTiposDocumento &documentos) override;
    void LeituraMFDSerial(int cooInicial, int cooFinal, QStringList &linhas,
                          const TRURoECFTiposDocumento &documentos) override;
    void EspelhoMFD_DLL(const QDateTime &dataInicial, const QDateTime &dataFinal, const QString &nomeArquivo,
                        const TRURoECFTiposDocumento &documentos) override;
    void EspelhoMFD_DLL(int cooInicial, int cooFinal, const QString &nomeArquivo,
                        const TRURoECFTiposDocumento &documentos) override;
    void ArquivoMFD_DLL(const QDateTime &dataInicial, const QDateTime &dataFinal, const QString &nomeArquivo,
                        const TRURoECFTiposDocumento &documentos, int finalidade) override;
    void ArquivoMFD_DLL(int contInicial, int contFinal, const QString &nomeArquivo,
                        const TRURoECFTiposDocumento &documentos, int finalidade, int tipoContador) override;
    void ArquivoMF_Binario_DLL(const QString &nomeArquivo) override;

    // A report the printer sends back through the port, in lines.
    void CapturaRelatorio(const QString &cmd, QStringList &linhas);
    // Loads the maker's library and resolves its entry points.
    void CarregaDLL();
    void AbrePortaSerialDLL();

    // Resolves an entry point of the maker's library once (a slot already
    // set is kept); a missing one raises "Erro ao carregar a função:" + name
    // + " de: " + the library's file name. The SwedaSTX driver loads the
    // same library file.
    static void ResolveFuncaoDLL(const kv::BibliotecaDinamica &dll, void **funcao, const char *nome,
                                 const QString &arquivo);

    // The frame of a call of the maker's library, which takes the serial
    // line over: `abre` hands the line to the library and `chamadas` run;
    // then always `fecha` closes the library's line and the driver goes back
    // to the state it had (an error of that reactivation is raised only
    // after a success, and unless `ignoraErroReativar`). The SwedaSTX driver
    // frames its calls of the same library so.
    static void ComBibliotecaDLL(TRURoECFClass &ecf, const std::function<void()> &abre,
                                 const std::function<void()> &chamadas, const std::function<void()> &fecha,
                                 bool ignoraErroReativar);

    // The maker's library, in the library folder (GetPathDLL); its helper
    // library must lie beside it.
    QString ArquivoDLL = QStringLiteral("CONVECF.DLL");

private:
    using FnSemArgumentos = int (*)();
    using FnDownloadMFD = int (*)(const char *, const char *, const char *, const char *, const char *);
    using FnDownloadMF = int (*)(const char *);
    using FnReproduzMF = int (*)(const char *, const char *, const char *, const char *, const char *);
    std::unique_ptr<kv::BibliotecaDinamica> m_dll;
    FnSemArgumentos xECF_AbrePortaSerial = nullptr;
    FnDownloadMFD xECF_DownloadMFD = nullptr;
    FnReproduzMF xECF_ReproduzirMemoriaFiscalMFD = nullptr;
    FnSemArgumentos xECF_FechaPortaSerial = nullptr;
    FnDownloadMF xECF_DownloadMF = nullptr;
    void CarregaFuncaoDLL(void **funcao, const char *nome);
    // The library owns the port while `chamadas` run; the file must be
    // there afterwards.
    void operacaoDLL(const QString &arquivo, const QString &entrada, const std::function<void()> &chamadas,
                     bool ignoraErroReativar = false);

    // A command that prints: the answer wait then waits for the printing
    // to end. `minimo5` on level 5, `minimo` on the others.
    QString imprime(const QString &cmd, int minimo, int minimo5);
    // The discount on the last item sold.
    void descontoItem(const kv::Decimal &valor, const kv::Decimal &montante);

    // The document in course (status "28").
    struct Documento {
        bool dados = false;  // the answer holds a "!"
        QString resposta;
        int p = 0;  // position of the "!" (from 1)
        QChar tipo = u' ';
        QString nome;
        QString complemento;  // the two characters after the name
        kv::Decimal subtotal, aPagar, naoFiscal;
        QChar f1 = u' ', f2 = u' ';
    };
    Documento leDocumento();
    // The answer of a register when it is of the kind `tipo` (".+C" or
    // ".+T"), else empty.
    QString registro(const QString &codigo, const QString &tipo = QStringLiteral(".+C"));
    // A register field of a counter as a number with `digitos` digits,
    // asked up to three times.
    QString contador(const QString &codigo, int de, int ate, int digitos, bool tentativas = true);
    kv::Decimal valorRegistro(const QString &codigo, int de, int ate);
    kv::Decimal positivoRegistro(const QString &codigo, int de, int ate);
    // Fields of the registers read while each answers ".+T" (or ".+C").
    QString junta(const QList<std::tuple<QString, int, int>> &partes, const QString &tipo, bool *completo = nullptr);
    // The last user register filled: 'H' to 'L', or a null character.
    QString usuario(QChar *letra = nullptr);

    // The handshake line of the port (DTR or RTS, by the handshake) set.
    void linhaHandshake(bool ligada);
};
