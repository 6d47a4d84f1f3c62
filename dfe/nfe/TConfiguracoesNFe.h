#pragma once
// The settings of the NF-e component: the fiscal-document configuration with
// the NF-e general part (model, layout, NFC-e security code, QR-code version,
// writer switches) and the NF-e file part (save switches and the folders of
// invoices, number voidings and events). Copying a configuration copies only
// the base settings: each component keeps its own model, layout, CSC and
// NF-e folders.

#include "dfe/core/TConfiguracoes.h"
#include "dfe/nfe/VersoesNFe.h"

#include <QDateTime>
#include <QString>

class TGeralConfNFe : public TGeralConf
{
public:
    explicit TGeralConfNFe(TConfiguracoes *AOwner);

    bool AtualizarXMLCancelado = false;
    bool CamposFatObrigatorios = true;
    TForcarGeracaoTag ForcarGerarTagRejeicao938 = fgtNunca;
    TForcarGeracaoTag ForcarGerarTagRejeicao906 = fgtNunca;
    TdfVersaoQrCode VersaoQRCode = veqr200;

    TdfModeloDF ModeloDF() const { return m_modeloDF; }
    // Keeps ModeloDFCodigo in step (55 or 65).
    void SetModeloDF(TdfModeloDF valor);
    int ModeloDFCodigo() const { return m_modeloDFCodigo; }
    TdfVersaoDF VersaoDF() const { return m_versaoDF; }
    void SetVersaoDF(TdfVersaoDF valor) { m_versaoDF = valor; }
    // Always six digits: the value read as a number (0 when it is none).
    QString IdCSC() const { return m_idCSC; }
    void SetIdCSC(const QString &valor);
    // Kept without surrounding blanks.
    QString CSC() const { return m_csc; }
    void SetCSC(const QString &valor);

    void GravarIni(kv::ArquivoIni &ini) const override;
    void LerIni(const kv::ArquivoIni &ini) override;

private:
    TdfModeloDF m_modeloDF = moNFe;
    int m_modeloDFCodigo = 55;
    TdfVersaoDF m_versaoDF = ve400;
    QString m_idCSC;
    QString m_csc;
};

class TArquivosConfNFe : public TArquivosConf
{
public:
    explicit TArquivosConfNFe(TConfiguracoes *AOwner);

    bool SalvarEvento = false;
    bool SalvarApenasNFeProcessadas = false;
    bool EmissaoPathNFe = false;
    bool NormatizarMunicipios = false;
    QString PathNFe;
    QString PathInu;
    QString PathEvento;
    QString PathArquivoMunicipios;

    // Model code 0 takes the owning component's model name.
    QString PastaNFe(const QDateTime &Data, const QString &CNPJ, const QString &IE, int Modelo);
    QString PastaInutilizacao(const QString &CNPJ, const QString &IE, const QString &ModeloDescr);
    // With AdicionarLiteral on, a sub-folder named after the event type.
    QString PastaEvento(TdfTpEvento TipoEvento, const QString &CNPJ, const QString &IE, const QDateTime &Data);

    void GravarIni(kv::ArquivoIni &ini) override;
    void LerIni(const kv::ArquivoIni &ini) override;
};

class TConfiguracoesNFe : public TConfiguracoes
{
public:
    explicit TConfiguracoesNFe(TRURoComponent *AOwner = nullptr);

    TGeralConfNFe *GetGeral();
    TArquivosConfNFe *GetArquivos();

protected:
    TGeralConf *CriarGeralConf() override;
    TArquivosConf *CriarArquivosConf() override;
};
