#pragma once
// The fiscal-detail (RFD) writer: beside one fiscal printer it records every
// document the printer issues in work files, day by day, and at the end of
// each fiscal day assembles the day file (records E00 to E21) signed with
// an EAD line. Its state lives in INI and work files under DirRFD, so a
// day's data survive a restart.
//
// Files: INI and work files carry dates as yyyymmdd / yyyymmddhhnnss and
// amounts with "," as the decimal whatever the locale; the INI files are
// rewritten through a temporary file and a rename. Work files and the day
// file are Latin-1 text.

#include "ecf/paf/TRURoEAD.h"
#include "platform/db/Decimal.h"
#include "platform/util/ERURoException.h"
#include "platform/util/TRURoComponent.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TRURoECF;
class TRURoRFD;

class ERURoRFDDirInvalido : public ERURoException
{
public:
    using ERURoException::ERURoException;
};
class ERURoRFDSH_Invalido : public ERURoException
{
public:
    using ERURoException::ERURoException;
};
class ERURoRFDINIIncompleto : public ERURoException
{
public:
    using ERURoException::ERURoException;
};

struct TRURoRFDItemCupom {
    QString Descricao;
    kv::Decimal ValorUnit;
    kv::Decimal Qtd;
    QString Aliquota;
    QString Codigo;
    kv::Decimal Desconto;
    QString Unidade;
    kv::Decimal Acrescimo;
    QChar Cancelado() const { return m_cancelado; }
    // 'S' or 'N' in either case.
    void SetCancelado(QChar valor);

private:
    QChar m_cancelado = u'N';
};

struct TRURoRFDPagamentoCupom {
    kv::Decimal ValorPago;
    QString Descricao;  // at most 15 characters
};

// The fiscal coupon being recorded, kept in cupom.ini until it is written
// out to the work files.
class TRURoRFDCupom
{
public:
    int CCF = 0;
    int COO = 0;
    kv::Decimal SubTotal;
    kv::Decimal Desconto;
    QDateTime DataEmissao;
    QChar TipoDesconto = u'V';
    QChar TipoAcrescimo = u'V';
    kv::Decimal Acrescimo;
    QChar OrdemDA = u'D';
    kv::Decimal TotalLiquido;
    QString NomeConsumidor;
    QString DoctoConsumidor;
    std::vector<TRURoRFDItemCupom> Itens;
    std::vector<TRURoRFDPagamentoCupom> Pagamentos;

    QChar Cancelado() const { return m_cancelado; }
    void SetCancelado(QChar valor);
    QString ArqINI() const { return m_arqINI; }
    // Setting the file loads it when it exists.
    void SetArqINI(const QString &arquivo);
    void Clear();
    void LerArqINI();
    void GravarArqINI() const;

private:
    QChar m_cancelado = u'N';
    QString m_arqINI;
};

class TRURoRFD : public TRURoComponent
{
public:
    using TRURoRFDGetKeyHashLog = std::function<void(QString &chave)>;
    using TRURoRFDCalcHashLog = std::function<void(const QString &linha, QString &hash)>;
    using TRURoEADCalc = std::function<void(const QString &arquivo)>;

    explicit TRURoRFD(TRURoComponent *AOwner = nullptr);
    ~TRURoRFD() override;

    // ---- Published ----
    TRURoECF *ECF() const { return m_ecf; }
    // Links both ways; "RURoRFD.ECF deve ser do tipo TRURoECF" for another
    // component.
    void SetECF(TRURoComponent *componente);
    // The program's folder + "RFD" when empty.
    QString DirRFD() const;
    void SetDirRFD(const QString &pasta);
    bool IgnoraEcfMfd = true;
    QString SH_CNPJ() const { return m_shCNPJ; }
    QString SH_IE() const { return m_shIE; }
    QString SH_IM() const { return m_shIM; }
    QString SH_RazaoSocial() const { return m_shRazaoSocial; }
    QString SH_NomeAplicativo() const { return m_shNomeAplicativo; }
    QString SH_NumeroAplicativo() const { return m_shNumeroAplicativo; }
    QString SH_VersaoAplicativo() const { return m_shVersaoAplicativo; }
    QString SH_COO() const { return m_shCOO; }
    QString SH_Linha1() const { return m_shLinha1; }
    QString SH_Linha2() const { return m_shLinha2; }
    void SetSH_CNPJ(const QString &v);
    void SetSH_IE(const QString &v);
    void SetSH_IM(const QString &v);
    void SetSH_RazaoSocial(const QString &v) { m_shRazaoSocial = v.left(40); }
    void SetSH_NomeAplicativo(const QString &v) { m_shNomeAplicativo = v.left(40); }
    void SetSH_NumeroAplicativo(const QString &v) { m_shNumeroAplicativo = v.left(2); }
    void SetSH_VersaoAplicativo(const QString &v) { m_shVersaoAplicativo = v.left(10); }
    void SetSH_COO(const QString &v);
    void SetSH_Linha1(const QString &v) { m_shLinha1 = v.left(42); }
    void SetSH_Linha2(const QString &v) { m_shLinha2 = v.left(42); }
    TRURoRFDGetKeyHashLog OnGetKeyHashLog;
    TRURoRFDCalcHashLog OnCalcHashLog;
    TRURoEADCalc OnCalcEAD;
    // The signer's private-key event.
    TRURoEAD::TRURoEADGetChave OnGetKeyRSA() const { return m_ead->OnGetChavePrivada; }
    void SetOnGetKeyRSA(const TRURoEAD::TRURoEADGetChave &evento) { m_ead->OnGetChavePrivada = evento; }

    // ---- Run-time state ----
    bool Ativo = false;
    QString NumSerie;
    QString DirECF;
    QString DirECFLog;
    QDate DiaMov;
    QString ArqRFD;
    QString DirECFMes;
    QString ArqRZ;
    int CROAtual = 0;
    QString RFDID;
    QDateTime DataHoraSwBasico;
    QString VersaoAtoCotepe;
    QString CONT_RazaoSocial;
    QString CONT_CNPJ;
    QString CONT_IE;
    QString CONT_Endereco;
    int CONT_NumUsuario = -1;
    QDateTime CONT_DataHoraCadastro;
    int CONT_CROCadastro = -1;
    kv::Decimal CONT_GTCadastro{-1};
    TRURoRFDCupom &Cupom() { return *m_cupom; }
    TRURoEAD &EAD() { return *m_ead; }
    // The clock (the current time unless set).
    std::function<QDateTime()> Agora;

    // ---- Operations ----
    void Ativar();
    void Desativar();
    void VerificaParametros();
    void AbreCupom();
    void VendeItem(const QString &codigo, const QString &descricao, const kv::Decimal &qtd,
                   const kv::Decimal &valorUnitario, const QString &unidade, const kv::Decimal &valorDescontoAcrescimo,
                   const QString &aliquota);
    void SubTotalizaCupom(const kv::Decimal &descontoAcrescimo);
    void EfetuaPagamento(const QString &descricao, const kv::Decimal &valor);
    void FechaCupom();
    void CancelaItemVendido(int numItem);
    void CancelaCupom(int coo);
    void Documento(const QString &denominacao);
    void ReducaoZ(const QString &dadosReducaoZ);
    void LerINI();
    void GravarINI();
    void GerarArquivoRFD();
    QString CalcHashLinha(const QString &linha);
    bool VerificaHashLinha(QString &linha);
    QString DescricaoRFDID(const QString &codigo);
    void SetDiaMov(const QDate &dia);
    void VerificaNovoDia();

    // ---- Names and fields ----
    // The printer's folder: the serial's last 11 characters, as 8 + "." + 3
    // when longer than 8.
    static QString PastaDoECF(const QString &numSerie);
    // The day file's name from the code, the serial and the day.
    static QString NomeArquivoRFD(const QString &rfdid, const QString &numSerie, const QDate &dia);
    // The work line of an item (e15), with the implied decimals of quantity
    // and price; `arredonda`: the printer rounds (else it cuts).
    static QString LinhaItemE15(int coo, int ccf, int numItem, const TRURoRFDItemCupom &item, bool arredonda);
    // rfdid.ini as it is created when missing.
    static QString ConteudoPadraoRFDID();
    QString ArqINI() const;
    QString ArqRFDID() const;

protected:
    void Notification(TRURoComponent *AComponent, TOperation Operation) override;

private:
    friend class TRURoRFDCupom;
    QDateTime agora() const { return Agora ? Agora() : QDateTime::currentDateTime(); }
    void criaPasta(const QString &pasta) const;
    void criaRFDIDSeNaoExiste();
    void gravarLinhaLog(const QString &arquivo, const QString &corpo);
    void gravarRegistros();
    QString linhaComHash(const QString &corpo);

    TRURoECF *m_ecf = nullptr;
    QString m_dirRFD;
    QString m_shCNPJ, m_shIE, m_shIM, m_shRazaoSocial, m_shNomeAplicativo, m_shNumeroAplicativo,
        m_shVersaoAplicativo, m_shCOO, m_shLinha1, m_shLinha2;
    std::unique_ptr<TRURoRFDCupom> m_cupom;
    std::unique_ptr<TRURoEAD> m_ead;
};
